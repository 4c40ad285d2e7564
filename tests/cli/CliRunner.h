#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

// Runs the built kestrum-cli (and the peers' programs) in a fresh temporary folder that
// holds the settings file, with no terminal on standard input.
class CliTest : public ::testing::Test {
protected:
    struct Result {
        int status = -1;
        std::string out;
        std::string err;
    };

    // arguments: shell words, quoted as needed.
    Result Cli(const std::string& arguments) const { return Shell("'" KESTRUM_CLI "' " + arguments); }

    Result Shell(const std::string& command) const
    {
        const std::string out = m_dir / ".stdout";
        const std::string err = m_dir / ".stderr";
        const std::string line = "cd '" + m_dir.Path() + "' && " + command + " >'" + out + "' 2>'" + err + "' </dev/null";
        Result result;
        const int status = std::system(line.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadText(out);
        result.err = ReadText(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return result;
    }

    std::string Path(const std::string& name) const { return m_dir / name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // A CVCA in the folder, by default ECDSA SHA-256 on Brainpool P256R1 from 2026-01-01 to
    // 2028-12-31; options replace those.
    void MakeCvca(const std::string& options = "--algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                                               "--effective 2026-01-01 --expiry 2028-12-31") const
    {
        const Result result = Cli("cvca generate " + options + " --out CVCA");
        ASSERT_EQ(result.status, 0) << result.err;
    }

    // A CVCA made by MakeCvca, then the commands that issue under it: by default a DV and an
    // IS under that DV.
    void MakeHierarchy(std::initializer_list<const char*> commands = {"dv generate --out DV", "is generate --out IS"}) const
    {
        MakeCvca();
        for (const char* command : commands) {
            const Result result = Cli(command);
            ASSERT_EQ(result.status, 0) << command << '\n' << result.err;
        }
    }

    TemporaryDirectory m_dir;
};
