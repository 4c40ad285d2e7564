/*
 * Checks the rules that hold along a chain of certificates and the search that builds such a chain
 * from a folder. Check takes the paths with the trust point first, and a moment, and returns one
 * entry per certificate examined, with its findings. FindChain starts at the last certificate and
 * follows each CAR to a matching CHR until it reaches a self-signed certificate, and its result
 * can be handed straight to Check. The first fixture shares one set of files across its tests, the
 * second makes a new set for each test because its tests add competing, unreadable or circular
 * entries. The final test runs Check on stored eID certificates.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InspectionFiles.h"
#include "support/FileContent.h"
#include "issuing/inspection/ChainCheck.h"

namespace {

using Day = std::int64_t;

// A moment at which every certificate of the fixture that follows the date rules is valid.
const Day At = LocalTime(2026, 2, 15);

// One trust point (DECVCA1, 2026 to 2028, with domain parameters), a DV and an IS below it,
// a link certificate to the trust point DECVCA2 (a bare point) with a DV below that, and
// certificates that break one rule each.
class ChainCheckTest : public ::testing::Test {
protected:
    // Runs once for the suite. Each deviating certificate is correct apart from what it tests,
    // because the tests compare the complete list of findings and any side effect would show up as
    // an extra line.
    static void SetUpTestSuite()
    {
        s_files = new InspectionFiles;
        InspectionFiles& f = *s_files;
        const Day start = LocalTime(2026, 1, 1);
        const Day end = LocalTime(2028, 12, 31);
        const Day dvEnd = LocalTime(2026, 12, 31);
        const Day isStart = LocalTime(2026, 2, 1);
        const Day isEnd = LocalTime(2026, 3, 1);
        // The day after the trust point's expiry of 2028-12-31, so a certificate starting here has
        // no day in common with its issuer.
        const Day late = LocalTime(2029, 1, 1);
        const Day later = LocalTime(2029, 6, 30);
        const Day early = LocalTime(2025, 6, 1);

        f.Write("CVCA", {"DECVCA1", "DECVCA1", RoleCVCA, true, true, start, end, "cvca", "cvca", InspectionFiles::Ecdsa, true});
        f.Write("DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"});
        f.Write("IS", {"DEDV1", "DEIS1", RoleInspectionSystem, true, false, isStart, isEnd, "is", "dv"});
        // Has the role CVCA but is signed by another trust point's key and carries no domain
        // parameters. Whatever is checked with its key needs the parameters of the first trust
        // point.
        f.Write("LINK", {"DECVCA1", "DECVCA2", RoleCVCA, true, true, start, later, "link", "cvca"});
        f.Write("DVL", {"DECVCA2", "DEDV7", RoleForeignDV, true, true, start, dvEnd, "dv", "link"});

        // Signed with the key "dv", so that only the CAR is wrong. The expected verdict is still
        // Invalid, which shows that a CAR that does not match is enough to fail the signature.
        f.Write("ISWRONGCAR", {"DEDV9", "DEIS2", RoleInspectionSystem, true, true, isStart, isEnd, "is", "dv"});
        f.Write("ISUNDERCVCA", {"DECVCA1", "DEIS3", RoleInspectionSystem, true, true, isStart, isEnd, "is", "cvca"});
        f.Write("DVLONG", {"DECVCA1", "DEDV2", RoleDomesticDV, true, true, start, later, "dv", "cvca"});
        f.Write("DVLATE", {"DECVCA1", "DEDV3", RoleDomesticDV, true, true, late, later, "dv", "cvca"});
        f.Write("DVEARLY", {"DECVCA1", "DEDV5", RoleDomesticDV, true, true, early, dvEnd, "dv", "cvca"});
        // Has a key and a CHR of its own so that ISDG3 can be issued below it correctly. The one
        // rule ISDG3 breaks is then the right to data group 3, which this DV lacks.
        f.Write("DVNODG3", {"DECVCA1", "DEDV4", RoleDomesticDV, false, true, start, dvEnd, "dv4", "cvca"});
        f.Write("ISDG3", {"DEDV4", "DEIS4", RoleInspectionSystem, true, true, isStart, isEnd, "is", "dv4"});

        // The CHR contains an escape character followed by [2J, which clears the screen of many
        // terminals if it is printed as it stands. The finding reports the character without
        // repeating the CHR.
        f.Write("DVCONTROL", {"DECVCA1", "DE\x1b[2JDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"});
        // CHR and CAR are equal, as in a trust point, but the role is DV and the signature is made
        // with the key "cvca". The names alone must not make it pass as self-signed.
        f.Write("DVSELF", {"DECVCA1", "DECVCA1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"});

        f.Write("DVOFFCURVE", {"DECVCA1", "DEDV8", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca",
                               InspectionFiles::Ecdsa, false, true});

        // The signature is the last data object of a certificate, so flipping one bit of the final
        // byte damages the signature alone. The body still decodes and all its other rules hold.
        ByteString bytes = ReadBytes(f.Path("IS.cvcert"));
        bytes[bytes.size() - 1] ^= 0x01;
        f.Store("ISBAD", bytes);
    }

    static void TearDownTestSuite()
    {
        delete s_files;
        s_files = nullptr;
    }

    // Keeps the order of the names. Check expects the trust point first and the certificate in
    // question last.
    static std::vector<std::string> Paths(const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(s_files->Path(name + ".cvcert"));
        return paths;
    }

    static InspectionFiles* s_files;
};

InspectionFiles* ChainCheckTest::s_files = nullptr;

// The signature and the findings are those of the last certificate. The ones before it must have
// valid signatures, so a failure always belongs to the certificate the case is about.
struct ChainCase {
    const char* name;
    std::vector<std::string> chain;
    bool valid;
    Verdict lastSignature;
    std::vector<std::string> lastFindings;
};

TEST_F(ChainCheckTest, EveryRuleOfTheChainIsFoundAtItsCertificate)
{
    // The findings are compared as whole lists, order included. DVLATE gives three: it starts on
    // 2029-01-01, after the issuer's last day 2028-12-31, it ends after that day too, and it is
    // not yet valid in February 2026. LINK also outlives CVCA but has no finding, since a link
    // certificate is exempt from that rule.
    const ChainCase cases[] = {
        {"a valid chain", {"CVCA", "DV", "IS"}, true, Verdict::Valid, {}},
        {"a link with a bare point, checked with the first trust point's parameters",
         {"CVCA", "LINK", "DVL"}, true, Verdict::Valid, {}},
        {"the wrong CAR",
         {"CVCA", "DV", "ISWRONGCAR"},
         false,
         Verdict::Invalid,
         {"the CAR DEDV9 is not the issuer's CHR DEDV1", "the signature does not verify"}},
        {"the wrong role order",
         {"CVCA", "ISUNDERCVCA"},
         false,
         Verdict::Valid,
         {"the role IS cannot follow the role CVCA"}},
        {"a validity beyond the issuer's",
         {"CVCA", "DVLONG"},
         false,
         Verdict::Valid,
         {"the validity exceeds the issuer's: expiry 2029-06-30 after 2028-12-31"}},
        {"a validity after the issuer's",
         {"CVCA", "DVLATE"},
         false,
         Verdict::Valid,
         {"the effective date 2029-01-01 is after the issuer's expiry 2028-12-31",
          "the validity exceeds the issuer's: expiry 2029-06-30 after 2028-12-31",
          "not yet valid at 2026-02-15 00:00:00: effective from 2029-01-01"}},
        {"a validity before the issuer's",
         {"CVCA", "DVEARLY"},
         false,
         Verdict::Valid,
         {"the effective date 2025-06-01 is before the issuer's effective date 2026-01-01"}},
        {"a DV below a DV",
         {"CVCA", "DV", "DVLONG"},
         false,
         Verdict::Invalid,
         {"the role DV (domestic) cannot follow the role DV (domestic)",
          "the CAR DECVCA1 is not the issuer's CHR DEDV1",
          "the validity exceeds the issuer's: expiry 2029-06-30 after 2026-12-31", "the signature does not verify"}},
        {"rights beyond the issuer's",
         {"CVCA", "DVNODG3", "ISDG3"},
         false,
         Verdict::Valid,
         {"the right to read data group 3 is not held by the issuer"}},
        {"a bad signature", {"CVCA", "DV", "ISBAD"}, false, Verdict::Invalid, {"the signature does not verify"}},
        {"a link outlives its issuer", {"CVCA", "LINK"}, true, Verdict::Valid, {}},
        {"a CHR with an escape code",
         {"CVCA", "DVCONTROL"},
         false,
         Verdict::Valid,
         {"the CHR holds a control character"}},
        {"a DV that names itself as its issuer",
         {"CVCA", "DVSELF"},
         false,
         Verdict::Valid,
         {"the DV names itself as its issuer (CHR and CAR DECVCA1)"}},
        {"a bare point off the issuer's curve",
         {"CVCA", "DVOFFCURVE"},
         false,
         Verdict::Valid,
         {"the public point does not lie on the issuer's curve"}},
    };
    for (const ChainCase& c : cases) {
        const ChainResult result = ChainCheck::Check(Paths(c.chain), At);
        EXPECT_EQ(result.valid, c.valid) << c.name;
        // The number of entries must be right before they are indexed and before back() is called.
        ASSERT_EQ(result.certificates.size(), c.chain.size()) << c.name;
        // Written as i + 1 < size rather than i < size - 1, because the size is unsigned and would
        // wrap around for an empty chain.
        for (std::size_t i = 0; i + 1 < c.chain.size(); ++i)
            EXPECT_EQ(result.certificates[i].signature, Verdict::Valid) << c.name << ' ' << i;
        const ChainLink& last = result.certificates.back();
        EXPECT_TRUE(last.decoded) << c.name;
        EXPECT_EQ(last.signature, c.lastSignature) << c.name;
        EXPECT_EQ(last.findings, c.lastFindings) << c.name;
        // A rule broken is never merely a matter of the moment.
        EXPECT_EQ(VerdictOf(last), c.lastFindings.empty() ? LinkVerdict::Sound : LinkVerdict::Broken) << c.name;
        EXPECT_FALSE(result.NotYetValid()) << c.name;
    }
}

TEST_F(ChainCheckTest, TheFirstCertificateMustBeASelfSignedTrustPoint)
{
    // The DV now stands first and would have to vouch for itself. It has neither the CVCA role nor
    // matching CAR and CHR, and its bare point has no certificate above it to take parameters
    // from, so the signature stays NotChecked instead of Invalid.
    const ChainResult result = ChainCheck::Check(Paths({"DV", "IS"}), At);
    EXPECT_FALSE(result.valid);
    const ChainLink& first = result.certificates.front();
    EXPECT_EQ(first.findings, (std::vector<std::string>{
                                  "the chain does not begin with a CVCA certificate",
                                  "the first certificate is not self-signed (CAR DECVCA1)",
                                  "the signature cannot be checked: no domain parameters for the issuer's key"}));
    EXPECT_EQ(first.signature, Verdict::NotChecked);
}

TEST_F(ChainCheckTest, TheSummaryCarriesTheFieldsAsTheyStand)
{
    const ChainResult result = ChainCheck::Check(Paths({"CVCA", "DV", "IS"}), At);
    // The IS is the one to look at because it holds the right to data group 3 but not to 4, so a
    // mix-up of the two flags would be noticed.
    const ChainLink& is = result.certificates.back();
    EXPECT_EQ(is.file, s_files->Path("IS.cvcert"));
    EXPECT_EQ(is.chr, "DEIS1");
    EXPECT_EQ(is.car, "DEDV1");
    EXPECT_EQ(is.role, RoleInspectionSystem);
    EXPECT_EQ(is.effective, LocalTime(2026, 2, 1));
    EXPECT_EQ(is.expiry, LocalTime(2026, 3, 1));
    EXPECT_TRUE(is.accessDG3);
    EXPECT_FALSE(is.accessDG4);
    EXPECT_EQ(is.algorithm, InspectionFiles::Ecdsa);
}

TEST_F(ChainCheckTest, TheCheckEndsAtAFileThatCannotBeDecoded)
{
    const ChainResult missing = ChainCheck::Check({s_files->Path("CVCA.cvcert"), s_files->Path("none.cvcert"),
                                                   s_files->Path("DV.cvcert")},
                                                  At);
    EXPECT_FALSE(missing.valid);
    // Three files were given but only two entries come back. The unreadable file gets an entry
    // with the reason, and the DV after it is not examined, since its issuer is unknown.
    ASSERT_EQ(missing.certificates.size(), 2u);
    EXPECT_FALSE(missing.certificates[1].decoded);
    EXPECT_EQ(missing.certificates[1].findings, std::vector<std::string>{"cannot be decoded: cannot read the file (" +
                                                                         s_files->Path("none.cvcert") +
                                                                         ": No such file or directory)"});

    // An empty chain is not valid, although there is no certificate in it that could break a rule.
    EXPECT_FALSE(ChainCheck::Check({}, At).valid);
}

TEST_F(ChainCheckTest, EachCertificateMustBeValidAtTheMomentChecked)
{
    // The IS is valid from 2026-02-01 through 2026-03-01, within the DV and the CVCA.
    struct MomentCase {
        const char* name;
        Day at;
        ValidityAt validity;
        std::vector<std::string> findings;
        LinkVerdict verdict; // of the IS
        bool notYetValid;    // the chain merely not yet valid
    };
    // The expiry date counts as a whole day. One second before 2026-03-02 is 23:59:59 on
    // 2026-03-01 and still valid, while midnight itself is expired. At the start, midnight of the
    // effective day is already valid and the second before it is not.
    const MomentCase cases[] = {
        {"within", LocalTime(2026, 2, 15), ValidityAt::Valid, {}, LinkVerdict::Sound, false},
        {"on the effective day", LocalTime(2026, 2, 1), ValidityAt::Valid, {}, LinkVerdict::Sound, false},
        {"through the expiry day", LocalTime(2026, 3, 2) - 1, ValidityAt::Valid, {}, LinkVerdict::Sound, false},
        {"the day after the expiry",
         LocalTime(2026, 3, 2),
         ValidityAt::Expired,
         {"expired at 2026-03-02 00:00:00: valid until 2026-03-01"},
         LinkVerdict::Expired,
         false},
        {"a second before the effective day",
         LocalTime(2026, 2, 1) - 1,
         ValidityAt::NotYetValid,
         {"not yet valid at 2026-01-31 23:59:59: effective from 2026-02-01"},
         LinkVerdict::NotYetValid,
         true},
    };
    for (const MomentCase& c : cases) {
        const ChainResult result = ChainCheck::Check(Paths({"CVCA", "DV", "IS"}), c.at);
        EXPECT_EQ(result.at, c.at) << c.name;
        EXPECT_EQ(result.valid, c.findings.empty()) << c.name;
        ASSERT_EQ(result.certificates.size(), 3u) << c.name;
        // The moments all lie within the DV's validity of 2026-01-01 to 2026-12-31, so only the IS
        // may have a finding.
        EXPECT_TRUE(result.certificates[1].findings.empty()) << c.name;
        EXPECT_EQ(result.certificates[2].validityAt, c.validity) << c.name;
        EXPECT_EQ(result.certificates[2].findings, c.findings) << c.name;
        // The moment has no influence on the signature, which stays Valid for an expired or not
        // yet valid certificate. That lets the verdict tell a matter of time from a broken rule.
        EXPECT_EQ(result.certificates[2].signature, Verdict::Valid) << c.name;
        EXPECT_EQ(VerdictOf(result.certificates[2]), c.verdict) << c.name;
        EXPECT_EQ(VerdictOf(result.certificates[1]), LinkVerdict::Sound) << c.name;
        EXPECT_EQ(result.NotYetValid(), c.notYetValid) << c.name;
    }
    // After the CVCA's expiry every certificate has expired.
    const ChainResult late = ChainCheck::Check(Paths({"CVCA", "DV", "IS"}), LocalTime(2029, 1, 1));
    // On 2029-01-01 the CVCA is one day past its expiry and the other two ended in 2026. Each
    // certificate is compared with the moment for itself and reports its own expiry.
    for (const ChainLink& link : late.certificates)
        EXPECT_EQ(link.validityAt, ValidityAt::Expired) << link.chr;
}

TEST_F(ChainCheckTest, FindChainFollowsTheCarsToASelfSignedCertificate)
{
    // DVL names DECVCA2, which leads to LINK, and LINK names DECVCA1, which leads to CVCA. The
    // path is walked upwards but returned with the trust point first. DVSELF carries the CHR
    // DECVCA1 as well, but its key did not sign LINK.
    const ChainSearch search = ChainCheck::FindChain(s_files->Directory(), s_files->Path("DVL.cvcert"));
    ASSERT_TRUE(search.chain) << search.problem.Reason();
    EXPECT_EQ(*search.chain, Paths({"CVCA", "LINK", "DVL"}));

    // ISWRONGCAR names DEDV9, a CHR that no file in the folder has. The search then gives no
    // partial chain, only the problem with the missing CHR.
    const ChainSearch missing = ChainCheck::FindChain(s_files->Directory(), s_files->Path("ISWRONGCAR.cvcert"));
    EXPECT_FALSE(missing.chain);
    EXPECT_EQ(missing.problem.Reason(), "no certificate with the CHR DEDV9 in " + s_files->Directory());
}

// A folder of its own, so that the entries added do not disturb the other tests.
class FindChainTest : public ::testing::Test {
protected:
    // Runs before each test and writes only the two ends of a chain. The DV between them is left
    // out on purpose, as each test adds the candidates it needs.
    void SetUp() override
    {
        const Day start = LocalTime(2026, 1, 1);
        const Day end = LocalTime(2028, 12, 31);
        const Day dvEnd = LocalTime(2026, 12, 31);
        m_files.Write("CVCA", {"DECVCA1", "DECVCA1", RoleCVCA, true, true, start, end, "cvca", "cvca",
                               InspectionFiles::Ecdsa, true});
        m_files.Write("IS", {"DEDV1", "DEIS1", RoleInspectionSystem, true, false, start, dvEnd, "is", "dv"});
    }

    // A plain member, unlike the shared pointer of the other fixture. The framework builds a new
    // fixture object for each test, so each one starts with its own files.
    InspectionFiles m_files;
};

TEST_F(FindChainTest, AmongCertificatesOfOneHolderTheOneWhoseKeyVerifiesIsTaken)
{
    const Day start = LocalTime(2026, 1, 1);
    const Day dvEnd = LocalTime(2026, 12, 31);
    // Both carry the CHR DEDV1; only the key "dv" signed the IS. Whichever comes first by
    // name, the one with that key is chosen.
    for (const char* other : {"A_OTHER", "Z_OTHER"}) {
        // Same CAR, CHR, role and dates as M_DV, so nothing but the key tells the two apart. The
        // names sort before and after M_DV, which rules out a choice by position.
        m_files.Write(other, {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "otherdv", "cvca"});
        m_files.Write("M_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"});
        const ChainSearch search = ChainCheck::FindChain(m_files.Directory(), m_files.Path("IS.cvcert"));
        ASSERT_TRUE(search.chain) << other << ' ' << search.problem.Reason();
        EXPECT_EQ(*search.chain, (std::vector<std::string>{m_files.Path("CVCA.cvcert"), m_files.Path("M_DV.cvcert"),
                                                           m_files.Path("IS.cvcert")}))
            << other;
        EXPECT_TRUE(ChainCheck::Check(*search.chain, LocalTime(2026, 6, 1)).valid) << other;
        // Taken away again so that the second round has just one competitor, on the other side of
        // M_DV in the order of names.
        std::filesystem::remove(m_files.Path(std::string(other) + ".cvcert"));
    }
}

// Every DV here carries the CHR DEDV1 and the key that signed the IS. The chosen one is
// the one whose own signatures verify up to the trust point, whichever sorts first; among
// those that all verify, the first by name.
TEST_F(FindChainTest, AmongIssuersWhoseKeysVerifyTheOneWithAValidChainIsTaken)
{
    const Day start = LocalTime(2026, 1, 1);
    const Day end = LocalTime(2028, 12, 31);
    const Day dvEnd = LocalTime(2026, 12, 31);
    // A link to DECVCA2 signed by a key that is not the trust point's.
    m_files.Write("LINK", {"DECVCA1", "DECVCA2", RoleCVCA, true, true, start, end, "link", "rogue"});
    // Each case writes A_DV and M_DV anew over those of the case before, so nothing needs to be
    // removed. In the second case A_DV itself is signed correctly by "link", and the fault lies
    // one step higher, in LINK signed by "rogue". The search must therefore look beyond the direct
    // issuer.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, InspectionFiles::Certificate>> dvs;
        std::string taken;
    };
    const Case cases[] = {
        {"its own signature broken",
         {{"A_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "rogue"}},
          {"M_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"}}},
         "M_DV"},
        {"a signature above it broken",
         {{"A_DV", {"DECVCA2", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "link"}},
          {"M_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"}}},
         "M_DV"},
        {"both valid",
         {{"A_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"}},
          {"M_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"}}},
         "A_DV"},
    };
    for (const Case& c : cases) {
        for (const auto& [name, fields] : c.dvs)
            m_files.Write(name, fields);
        const ChainSearch search = ChainCheck::FindChain(m_files.Directory(), m_files.Path("IS.cvcert"));
        ASSERT_TRUE(search.chain) << c.name << ' ' << search.problem.Reason();
        EXPECT_EQ(*search.chain, (std::vector<std::string>{m_files.Path("CVCA.cvcert"), m_files.Path(c.taken + ".cvcert"),
                                                           m_files.Path("IS.cvcert")}))
            << c.name;
        // The chain found must also pass the full check. The moment lies within the validity of
        // this fixture's IS, which runs to the end of 2026.
        EXPECT_TRUE(ChainCheck::Check(*search.chain, LocalTime(2026, 6, 1)).valid) << c.name;
    }
}

TEST_F(FindChainTest, EntriesThatCannotBeReadAreSkippedWithANote)
{
    const Day start = LocalTime(2026, 1, 1);
    const Day dvEnd = LocalTime(2026, 12, 31);
    m_files.Write("DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"});
    const std::string loop = m_files.Path("loop");
    // A symbolic link that points to itself can be listed but not resolved, so even asking for its
    // file type fails. The search must skip it and go on.
    std::filesystem::create_symlink(loop, loop);
    const std::string locked = m_files.Write("LOCKED", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd,
                                                        "dv", "cvca"});
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Removing the permissions has no effect for a privileged user, who can read the file anyway.
    // Trying to open it shows which case applies, and the note about it is expected only if
    // reading fails.
    const bool lockedIsReadable = static_cast<bool>(std::ifstream(locked));

    std::vector<std::size_t> reported;
    const ChainSearch search = ChainCheck::FindChain(m_files.Directory(), m_files.Path("IS.cvcert"),
                                                     [&reported](std::size_t done, std::size_t total) {
                                                         reported.push_back(done);
                                                         EXPECT_GE(total, done);
                                                     });
    ASSERT_TRUE(search.chain) << search.problem.Reason();
    // IS, DV and CVCA. This holds whether or not LOCKED could be read, since it has the same
    // fields and key as DV and could only take its place.
    EXPECT_EQ(search.chain->size(), 3u);
    ASSERT_FALSE(search.notes.empty());
    // rfind with position 0 tests for a prefix. The system's own wording after the colon is left
    // open.
    EXPECT_EQ(search.notes.front().rfind("skipped " + loop + ": ", 0), 0u) << search.notes.front();
    if (!lockedIsReadable) {
        ASSERT_EQ(search.notes.size(), 2u);
        EXPECT_EQ(search.notes[1], "skipped " + locked + ": cannot read the file (" + locked + ": Permission denied)");
    }
    ASSERT_FALSE(reported.empty());
    // Progress must count 1, 2, 3 and so on, without gaps or repeats. Entries that are skipped
    // must not disturb the count.
    for (std::size_t i = 0; i < reported.size(); ++i)
        EXPECT_EQ(reported[i], i + 1);
}

// A last certificate that is not one of the folder's files, by its place or by the spelling
// of its path, is read from its file; among issuers of one holder the one whose key verifies
// it is still taken.
TEST_F(FindChainTest, ALastNotAmongTheFolderFilesIsReadFromItsFile)
{
    const Day start = LocalTime(2026, 1, 1);
    const Day dvEnd = LocalTime(2026, 12, 31);
    m_files.Write("A_OTHER", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "otherdv", "cvca"});
    m_files.Write("M_DV", {"DECVCA1", "DEDV1", RoleDomesticDV, true, true, start, dvEnd, "dv", "cvca"});
    std::filesystem::create_directory(m_files.Path("outside"));
    const std::string outside =
        m_files.Write("outside/IS", {"DEDV1", "DEIS1", RoleInspectionSystem, true, false, start, dvEnd, "is", "dv"});
    // The first path lies in a subfolder, the second is the folder's own IS spelled with an extra
    // "/./". Comparing paths as text finds neither among the folder's files. The chain returned
    // ends with the path exactly as the caller gave it.
    for (const std::string& last : {outside, m_files.Directory() + "/./IS.cvcert"}) {
        const ChainSearch search = ChainCheck::FindChain(m_files.Directory(), last);
        ASSERT_TRUE(search.chain) << last << ' ' << search.problem.Reason();
        EXPECT_EQ(*search.chain,
                  (std::vector<std::string>{m_files.Path("CVCA.cvcert"), m_files.Path("M_DV.cvcert"), last}));
    }

    // The length byte announces one byte of content, but the data ends there. A last certificate
    // that cannot be decoded is a problem of the whole search, not a note, because there is no CAR
    // to start from.
    const std::string broken = m_files.Store("BROKEN", ByteString{0x7F, 0x21, 0x01});
    const ChainSearch search = ChainCheck::FindChain(m_files.Directory(), broken);
    EXPECT_FALSE(search.chain);
    EXPECT_EQ(search.problem.Reason().rfind("The file " + broken + " cannot be read as a CV certificate: ", 0), 0u)
        << search.problem.Reason();
}

// Two certificates that name each other as issuer end the search at the first one met
// again, also through a symbolic link to it and under another spelling of its path.
TEST_F(FindChainTest, ACycleEndsAtTheCertificateMetAgainThroughLinks)
{
    const Day start = LocalTime(2026, 1, 1);
    const Day dvEnd = LocalTime(2026, 12, 31);
    // X names Y as its issuer and is signed with the key "y", and Y does the same with X. Neither
    // is self-signed, so without remembering what was already met the search would go round for
    // ever.
    const std::string x = m_files.Write("X", {"DEY1", "DEX1", RoleDomesticDV, true, true, start, dvEnd, "x", "y"});
    m_files.Write("Y", {"DEX1", "DEY1", RoleDomesticDV, true, true, start, dvEnd, "y", "x"});
    std::filesystem::create_symlink(x, m_files.Path("XLINK.cvcert"));
    // All three paths lead to the same file. Starting from X, the search goes to Y, which asks for
    // DEX1, and the only holder of that CHR is X again. The link adds a second folder entry for X,
    // which must not be taken for a new certificate.
    for (const std::string& last : {x, m_files.Directory() + "/./X.cvcert", m_files.Path("XLINK.cvcert")}) {
        const ChainSearch search = ChainCheck::FindChain(m_files.Directory(), last);
        EXPECT_FALSE(search.chain) << last;
        EXPECT_EQ(search.problem.Reason(), "no certificate with the CHR DEX1 in " + m_files.Directory()) << last;
    }
}

} // namespace

// The eID chains cvc-create made: the type of each certificate is its issuer's, and its
// rights are among the issuer's.
TEST(ChainCheckEid, TypeAndRightsFollowTheIssuer)
{
    // The expected findings contain no remark about the date, so this moment has to lie within the
    // validity of all the stored certificates used here.
    const Day at = LocalTime(2027, 1, 1);
    // As above, the findings are those of the last certificate, in the order reported. An ST
    // terminal below an AT DV breaks three rules at once: CAR, terminal type and signature. An ST
    // DV below the AT trust point breaks only the type, so its CAR and signature are in order.
    const struct {
        const char* name;
        std::vector<std::string> chain;
        bool valid;
        std::vector<std::string> lastFindings;
    } cases[] = {
        {"an AT chain", {"at_cvca", "at_dv", "at_term"}, true, {}},
        {"an AT terminal with a certificate description", {"at_cvca", "at_dv", "at_term_desc"}, true, {}},
        {"an ST chain", {"st_cvca", "st_dv", "st_term"}, true, {}},
        {"AT rights beyond the DV's",
         {"at_cvca", "at_dv", "at_term_beyond"},
         false,
         {"the right pin-management (PIN management) is not held by the issuer",
          "the right read-dg3 (Read DG 3 (Date of Expiry)) is not held by the issuer"}},
        {"an ST DV below an AT trust point", {"at_cvca", "at_dv_st"}, false, {"the terminal type ST is not the issuer's AT"}},
        {"an ST terminal below an AT DV",
         {"at_cvca", "at_dv", "st_term"},
         false,
         {"the CAR DEOPSTDV0001 is not the issuer's CHR DEOPATDV0001", "the terminal type ST is not the issuer's AT",
          "the signature does not verify"}},
    };
    for (const auto& c : cases) {
        // The macro must expand to a string literal, because it is joined with the folder name at
        // compile time before the certificate's name is added.
        std::vector<std::string> paths;
        for (const std::string& name : c.chain)
            paths.push_back(KESTRUM_TEST_DATA "/openpace/" + name + ".cvcert");
        const ChainResult result = ChainCheck::Check(paths, at);
        EXPECT_EQ(result.valid, c.valid) << c.name;
        ASSERT_EQ(result.certificates.size(), c.chain.size()) << c.name;
        // All certificates must decode, including those of the failing cases. Otherwise a file
        // that is missing or unreadable could pass for a broken rule when only the validity is
        // looked at.
        for (const ChainLink& link : result.certificates)
            EXPECT_TRUE(link.decoded) << c.name;
        EXPECT_EQ(result.certificates.back().findings, c.lastFindings) << c.name;
    }
}
