#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

// Runs the built kestrum-cli (and the peers' programs) in a fresh temporary folder that
// holds the settings file, with no terminal on standard input.
class CliTest : public ::testing::Test {
protected:
    struct Result {
        int status = -1;
        std::string out;
        std::string err;
    };

    void SetUp() override
    {
        char pattern[] = "/tmp/kestrum-cli-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // arguments: shell words, quoted as needed.
    Result Cli(const std::string& arguments) const { return Shell("'" KESTRUM_CLI "' " + arguments); }

    Result Shell(const std::string& command) const
    {
        const std::string out = m_dir + "/.stdout";
        const std::string err = m_dir + "/.stderr";
        const std::string line = "cd '" + m_dir + "' && " + command + " >'" + out + "' 2>'" + err + "' </dev/null";
        Result result;
        const int status = std::system(line.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Read(out);
        result.err = Read(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return result;
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A CVCA (ECDSA SHA-256 on Brainpool P256R1, 2026-01-01 to 2028-12-31) in the folder.
    void MakeCvca() const
    {
        const Result result = Cli("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                                  "--effective 2026-01-01 --expiry 2028-12-31 --out CVCA");
        ASSERT_EQ(result.status, 0) << result.err;
    }

    std::string m_dir;
};
