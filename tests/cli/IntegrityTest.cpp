#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

class Integrity : public CliTest {
protected:
    // A CVCA of the default algorithm, valid for a year from today.
    static constexpr const char* CvcaFromToday = "--effective $(date +%F) --expiry $(date -d '+1 year' +%F)";

    // Dates inside the issuer's validity however often the page has issued before (each new
    // certificate is otherwise proposed after the one before it).
    static std::string FixedDates() { return " --effective $(date +%F) --expiry $(date -d '+30 days' +%F)"; }

    // The holder reference a certificate names, as print shows it.
    std::string HolderOf(const std::string& file) const
    {
        const Result result = Cli("print --json " + file);
        const std::size_t at = result.out.find("\"chr\"");
        if (at == std::string::npos)
            return "";
        const std::size_t start = result.out.find('"', result.out.find(':', at)) + 1;
        return result.out.substr(start, result.out.find('"', start) - start);
    }

    // The register's certificates, as "register list --json" gives them.
    nlohmann::json Registered() const
    {
        const Result result = Cli("register list --json");
        EXPECT_EQ(result.status, 0) << result.err;
        return result.status == 0 ? nlohmann::json::parse(result.out) : nlohmann::json::array();
    }

    // The register belongs to the files: the last row written for the file holds its
    // SHA-256, and the audit chain holds.
    void ExpectRegisteredAsWritten(const std::string& file) const
    {
        const std::string sha256 = Shell("sha256sum " + file).out.substr(0, 64);
        std::string last;
        for (const auto& certificate : Registered())
            if (certificate["path"] == Path(file))
                last = certificate["sha256"];
        EXPECT_EQ(last, sha256) << file;
        const Result audit = Cli("audit verify");
        EXPECT_EQ(audit.status, 0) << audit.out;
    }

    // Nothing the writer leaves behind: no temporary file and no journal.
    void ExpectNoLeftovers() const
    {
        const Result listing = Shell("ls -a");
        EXPECT_EQ(listing.out.find(".kestrum-new"), std::string::npos) << listing.out;
        EXPECT_EQ(listing.out.find("halvern.journal"), std::string::npos) << listing.out;
        EXPECT_EQ(listing.out.find("halvern.conf."), std::string::npos) << listing.out;
    }
};

// A dv generate killed at many moments: the next command finds the DV files all old or
// all new, the DV key signs an IS certificate that verifies under the DV certificate, and
// the settings load.
TEST_F(Integrity, KilledIssuingLeavesAConsistentFolder)
{
    MakeCvca(CvcaFromToday);
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);
    for (int round = 0; round < 12; ++round) {
        const std::string delay = "0.0" + std::to_string(round * 8 / 10) + std::to_string(round % 10);
        Shell("('" KESTRUM_CLI "' dv generate --out DV --force" + FixedDates() + " & pid=$!; sleep " + delay +
              "; kill -9 $pid; wait $pid) 2>/dev/null");
        ASSERT_EQ(Cli("state").status, 0) << Cli("state").err;
        ExpectNoLeftovers();
        for (const char* name : {"DV.pkcs8", "DV.pub", "DV.cvcert"})
            EXPECT_GT(Shell(std::string("wc -c < ") + name).out.size(), 0u);
        const Result verify = Cli("verify CVCA.cvcert DV.cvcert");
        EXPECT_EQ(verify.status, 0) << delay << '\n' << verify.out;
        ExpectRegisteredAsWritten("DV.cvcert");
        ASSERT_EQ(Cli("is generate --out IS --force" + FixedDates()).status, 0) << delay;
        const Result chain = Cli("verify CVCA.cvcert DV.cvcert IS.cvcert");
        EXPECT_EQ(chain.status, 0) << delay << '\n' << chain.out;
    }
}

// Two processes issuing DV certificates in one folder at once never issue one holder
// reference twice.
TEST_F(Integrity, ConcurrentIssuingNeverRepeatsAHolderReference)
{
    MakeCvca(CvcaFromToday);
    std::set<std::string> holders;
    for (int round = 0; round < 5; ++round) {
        const std::string a = "A" + std::to_string(round);
        const std::string b = "B" + std::to_string(round);
        Shell("('" KESTRUM_CLI "' dv generate --out " + a + FixedDates() + " & '" KESTRUM_CLI "' dv generate --out " + b +
              FixedDates() + " & wait)");
        for (const std::string& name : {a, b}) {
            const std::string holder = HolderOf(name + ".cvcert");
            ASSERT_FALSE(holder.empty()) << name;
            EXPECT_TRUE(holders.insert(holder).second) << holder << " issued twice";
        }
    }
    // Every certificate has its row, none twice.
    std::set<std::string> registered;
    for (const auto& certificate : Registered())
        if (certificate["role"] != "CVCA")
            EXPECT_TRUE(registered.insert(certificate["chr"]).second) << certificate["chr"];
    EXPECT_EQ(registered, holders);
    EXPECT_EQ(Cli("audit verify").status, 0);
}

// Writes that fail (a file size limit as a full disk would) leave nothing written, and
// the message names the file and the cause. The limit's signal does not end the program.
TEST_F(Integrity, AFailingWriterLeavesNothingAndNamesTheCause)
{
    MakeCvca(CvcaFromToday);
    // The limit holds for the command alone: its messages and exit status pass through a
    // pipe, which the limit does not stop, to the file that collects them.
    const Result result =
        Shell("{ ( (ulimit -f 0; exec '" KESTRUM_CLI "' dv generate --out DV) 2>&1; echo \"exit $?\") | cat; }");
    EXPECT_NE(result.out.find("exit 1"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("The files could not be written: the file is too large.\n"), 0u) << result.out;
    EXPECT_EQ(result.out.find("Please check"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("File too large"), std::string::npos) << result.out;
    EXPECT_FALSE(Exists("DV.pkcs8"));
    EXPECT_FALSE(Exists("DV.cvcert"));
    EXPECT_EQ(Registered().size(), 1u);
    ExpectNoLeftovers();
    EXPECT_EQ(Cli("dv generate --out DV").status, 0);
}

// On a full disk the failure says so, for an issuing and for a certificate from a request.
// The disk is a small memory file system in a mount namespace of the command's own, filled
// before the command runs; where no such namespace can be made, the test is skipped.
TEST_F(Integrity, AFullDiskIsHeadedAsSuch)
{
    if (Shell("unshare -rm true").status != 0)
        GTEST_SKIP() << "no user mount namespace";
    MakeCvca(CvcaFromToday);
    ASSERT_EQ(Cli("dv request --out REQ").status, 0);
    const std::string before = Shell("ls -A").out;
    for (const char* command : {"dv generate --out DV", "dv from-request REQ_Req.cvcert --yes --out ISSUED.cvcert"}) {
        // The folder's files are copied onto the small disk, which is filled, and the
        // command runs there; what it printed and what it left are reported.
        const Result result = Shell(
            "unshare -rm sh -c 'mkdir -p .full && mount -t tmpfs -o size=256k none .full && cp -a $(ls -A | grep -v "
            "\\.full) .full/ && cd .full && (dd if=/dev/zero of=filler bs=4k 2>/dev/null; true) && rm -f halvern.lock && "
            "\"" KESTRUM_CLI "\" " + std::string(command) + " 2>&1; echo \"exit $?\"; ls -A'");
        EXPECT_NE(result.out.find("The files could not be written: the disk is full.\n"), std::string::npos)
            << command << '\n' << result.out;
        EXPECT_NE(result.out.find("No space left on device"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Please check"), std::string::npos) << result.out;
        const std::size_t exit = result.out.find("exit 1\n");
        ASSERT_NE(exit, std::string::npos) << result.out;
        const std::string left = result.out.substr(exit);
        for (const char* name : {"DV.cvcert", "DV.pkcs8", "ISSUED.cvcert", "kestrum-new", "halvern.journal"})
            EXPECT_EQ(left.find(name), std::string::npos) << name << '\n' << result.out;
    }
    Shell("rmdir .full");
    EXPECT_EQ(Shell("ls -A").out, before);
}

// A settings file that cannot be read as one is an error naming it, and stays as it is.
TEST_F(Integrity, UnusableSettingsFileIsAnErrorAndStays)
{
    const char* const makers[] = {"mkfifo halvern.conf", "mkdir halvern.conf", "ln -s /dev/zero halvern.conf",
                                  "head -c 1100000 /dev/zero | tr '\\0' x > halvern.conf"};
    for (const char* maker : makers) {
        Shell("(rm -rf halvern.conf; " + std::string(maker) + ")");
        const std::string before = Shell("stat -c '%F %s %Y' halvern.conf").out;
        for (const char* command : {"state", "cvca generate --out CVCA"}) {
            const Result result = Cli(command);
            EXPECT_EQ(result.status, 1) << maker << ' ' << command;
            EXPECT_NE(result.err.find("halvern.conf"), std::string::npos) << maker << '\n' << result.err;
        }
        EXPECT_FALSE(Exists("CVCA.cvcert")) << maker;
        EXPECT_EQ(Shell("stat -c '%F %s %Y' halvern.conf").out, before) << maker;
    }
}

// An unreadable certificate names the file and the reason.
TEST_F(Integrity, ImportOfAMissingCertificateNamesTheCause)
{
    MakeCvca(CvcaFromToday);
    const Result result = Cli("dv import-cert missing.cvcert");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("missing.cvcert: No such file or directory"), std::string::npos) << result.err;
}

} // namespace
