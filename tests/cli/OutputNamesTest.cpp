#include <string>

#include <gtest/gtest.h>

#include "cli/CliRunner.h"

namespace {

class OutputNames : public CliTest {
protected:
    // What the program keeps in the folder: the content of its settings and register and
    // the lock file itself.
    std::string KeptFiles() const { return Shell("(sha256sum halvern.conf halvern.register && stat -c %i halvern.lock)").out; }
};

// An output may not name a file the program keeps, under any spelling and even with
// --force, nor name no file at all: it is refused before anything is written, naming the
// file, and the folder stays as it was.
TEST_F(OutputNames, AnOutputNamingAFileTheProgramKeepsIsRefused)
{
    MakeCvca();
    ASSERT_EQ(Shell("mkdir other sub && ln -s . here && cd other && '" KESTRUM_CLI "' cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out CVCA && '" KESTRUM_CLI
                    "' dv request --out OTHER")
                  .status,
              0);
    const std::string request = "dv from-request other/OTHER_Req.cvcert --yes ";
    const struct {
        std::string command;
        const char* named;
        const char* reason;
    } cases[] = {
        {request + "--out halvern.journal", "halvern.journal", "a file this program keeps"},
        {request + "--force --out halvern.register", "halvern.register", "a file this program keeps"},
        {request + "--force --out halvern.conf", "halvern.conf", "a file this program keeps"},
        {request + "--force --out halvern.lock", "halvern.lock", "a file this program keeps"},
        {request + "--force --out ./halvern.conf", "./halvern.conf", "a file this program keeps"},
        {request + "--force --out here/halvern.register", "here/halvern.register", "a file this program keeps"},
        {request + "--force --out sub/../halvern.conf", "sub/../halvern.conf", "a file this program keeps"},
        {request + "--force --out \"$PWD/halvern.register\"", "/halvern.register", "a file this program keeps"},
        {request + "--out DV.cvcert.kestrum-new.0123abcd", "DV.cvcert.kestrum-new.0123abcd", "temporary file"},
        {"dv generate --out halvern.register.kestrum-new", "halvern.register.kestrum-new.pkcs8", "temporary file"},
        {request + "--out ''", "\"\"", "not the name of a file"},
        {request + "--force --out sub/.", "\"sub/.\"", "not the name of a file"},
    };
    const std::string before = KeptFiles();
    const std::string audit = Cli("audit verify").out;
    for (const auto& row : cases) {
        const Result result = Cli(row.command);
        EXPECT_EQ(result.status, 1) << row.command;
        EXPECT_NE(result.err.find(std::string(row.named) + ": "), std::string::npos) << row.command << '\n' << result.err;
        EXPECT_NE(result.err.find(row.reason), std::string::npos) << row.command << '\n' << result.err;
        EXPECT_EQ(KeptFiles(), before) << row.command;
        EXPECT_EQ(Cli("audit verify").out, audit) << row.command;
        EXPECT_FALSE(Exists("halvern.journal")) << row.command;
        EXPECT_EQ(Shell("ls -a | grep -c kestrum-new").out, "0\n") << row.command;
    }
    const Result issued = Cli(request + "--out DV.cvcert");
    EXPECT_EQ(issued.status, 0) << issued.err;
    EXPECT_NE(Cli("register list").out.find("DEDVTEST1"), std::string::npos);
}

// A register that links into another folder is covered by that folder's lock, which the
// operation holds too: no output may name that lock, nor the settings or journal beside it.
TEST_F(OutputNames, AnOutputNamingTheFilesOfTheRegistersFolderIsRefused)
{
    MakeCvca();
    ASSERT_EQ(Shell("mkdir linked && cd linked && ln -s ../halvern.register halvern.register && '" KESTRUM_CLI
                    "' cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --country FR --out CVCA "
                    "&& '" KESTRUM_CLI "' dv request --out OTHER")
                  .status,
              0);
    const std::string before = KeptFiles();
    for (const char* name : {"halvern.lock", "halvern.conf", "halvern.journal"}) {
        const Result result = Shell(std::string("cd linked && '" KESTRUM_CLI
                                                "' dv from-request OTHER_Req.cvcert --yes --force --out ../") +
                                    name);
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_NE(result.err.find(std::string("../") + name + ": a file this program keeps"), std::string::npos)
            << name << '\n' << result.err;
        EXPECT_EQ(KeptFiles(), before) << name;
        EXPECT_FALSE(Exists("halvern.journal")) << name;
    }
}

} // namespace
