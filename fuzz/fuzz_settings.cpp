// Loads arbitrary bytes as a settings file, looks up what it holds, then writes one value
// in the escaped form the settings use and checks that it reads back unchanged, from the
// lines in memory and from the file written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "config/ConfigLine.h"
#include "config/FileConfig.h"

namespace {

constexpr std::size_t MaxLookups = 16;

std::string MakeDirectory()
{
    // Memory-backed where there is such a directory, as every run flushes a file to disk.
    char shared[] = "/dev/shm/kestrum-fuzz-settings-XXXXXX";
    char temporary[] = "/tmp/kestrum-fuzz-settings-XXXXXX";
    const char* made = ::mkdtemp(shared);
    if (made == nullptr)
        made = ::mkdtemp(temporary);
    if (made == nullptr)
        std::abort();
    return made;
}

const std::string& StoreName()
{
    static const std::string directory = MakeDirectory();
    static const std::string name = directory + "/store";
    static const bool cleanupRegistered = std::atexit([] {
        std::remove((name + ".conf").c_str());
        ::rmdir(directory.c_str());
    }) == 0;
    (void)cleanupRegistered;
    return name;
}

void LookUpEverything(CFileConfig& store)
{
    StringList sections;
    if (!store.GetSections(sections))
        sections.clear();
    sections.insert(sections.begin(), "");
    for (std::size_t s = 0; s < sections.size() && s < MaxLookups; ++s) {
        StringList keys;
        if (!store.GetKeys(sections[s], keys))
            continue;
        for (std::size_t k = 0; k < keys.size() && k < MaxLookups; ++k) {
            std::string text;
            StringList texts;
            IntList numbers;
            int number = 0;
            bool flag = false;
            if (!store.GetString(sections[s], keys[k], text) || !store.GetStringList(sections[s], keys[k], texts) ||
                texts.empty() || texts.front() != text)
                std::abort();
            store.GetIntList(sections[s], keys[k], numbers);
            store.GetInt(sections[s], keys[k], number);
            store.GetBool(sections[s], keys[k], flag);
        }
    }
}

// The value written: the last bytes of the input, without line breaks.
std::string ValueFrom(const std::string& input)
{
    std::string value;
    for (std::size_t i = input.size() > 64 ? input.size() - 64 : 0; i < input.size(); ++i) {
        if (input[i] != '\n' && input[i] != '\r')
            value += input[i];
    }
    return value;
}

void ExpectValue(CFileConfig& store, const std::string& expected)
{
    std::string read;
    if (!store.GetString("Fuzz", "FuzzKey", read) || read != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& name = StoreName();
    std::ofstream(name + ".conf", std::ios::binary | std::ios::trunc) << input;

    CFileConfig store(name);
    LookUpEverything(store);

    const std::string value = ValueFrom(input);
    if (!store.SetString("Fuzz", "FuzzKey", CConfigLine::Escape(value), false))
        std::abort();
    ExpectValue(store, value);
    CFileConfig reread(name);
    ExpectValue(reread, value);
    return 0;
}
