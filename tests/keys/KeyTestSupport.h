#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "codec/ByteString.h"
#include "codec/WholeFile.h"
#include "keys/Catalogue.h"
#include "keys/KeyGeneration.h"
#include "keys/RandomGenerator.h"

namespace keytest {

// A fresh directory under /tmp, removed with everything in it at the end of its scope.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/kestrum-keys-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        m_path = made;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct KeyPairFiles {
    std::string privateKey;
    std::string publicKey;
};

// Key pairs generated once per test process and shared by the tests that only read them.
class SharedKeys {
public:
    static SharedKeys& Instance()
    {
        static SharedKeys keys;
        return keys;
    }

    const KeyPairFiles& Rsa(int bits, int variant = 0)
    {
        const std::string name = "rsa" + std::to_string(bits) + "_" + std::to_string(variant);
        auto found = m_pairs.find(name);
        if (found == m_pairs.end()) {
            KeyPairFiles files{m_dir.File(name + ".pkcs8"), m_dir.File(name + ".pub")};
            GenerateRsaKeyPair(m_random, files.privateKey, files.publicKey, bits);
            found = m_pairs.emplace(name, files).first;
        }
        return found->second;
    }

    const KeyPairFiles& Ec(CurveId curve, int variant = 0)
    {
        const std::string name = StandardCurveName(curve) + "_" + std::to_string(variant);
        auto found = m_pairs.find(name);
        if (found == m_pairs.end()) {
            KeyPairFiles files{m_dir.File(name + ".pkcs8"), m_dir.File(name + ".pub")};
            GenerateEcKeyPair(m_random, files.privateKey, files.publicKey, curve);
            found = m_pairs.emplace(name, files).first;
        }
        return found->second;
    }

    RandomGenerator& Random() { return m_random; }

private:
    SharedKeys() = default;

    TempDir m_dir;
    RandomGenerator m_random;
    std::map<std::string, KeyPairFiles> m_pairs;
};

inline ByteString ReadFile(const std::string& path)
{
    ByteString content;
    ReadWholeFile(path, content);
    return content;
}

// Runs a shell command; its exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult Run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

} // namespace keytest
