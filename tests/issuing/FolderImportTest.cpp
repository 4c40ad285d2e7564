#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InspectionFiles.h"
#include "support/FileContent.h"
#include "config/Register.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/register/RegisterRecords.h"

namespace {

using Day = std::int64_t;

const Day Start = LocalTime(2026, 1, 1);
const Day End = LocalTime(2028, 12, 31);

std::vector<std::string> Names(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(std::filesystem::path(path).stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder holds a trust point with domain parameters, a link to a second one whose key is
// a bare point, and DVs and ISs below both, named so that each issuer sorts after what it
// issued; and certificates whose signatures do not hold.
TEST(FolderImport, EachCertificateIsTakenOnceItsIssuerIs)
{
    InspectionFiles files;
    const auto write = [&files](const char* name, const char* car, const char* chr, std::uint8_t role,
                                const char* holderKey, const char* issuerKey, bool parameters = false) {
        files.Write(name, {car, chr, role, true, true, Start, End, holderKey, issuerKey, InspectionFiles::Ecdsa,
                           parameters});
    };
    write("Z_CVCA", "DECVCA1", "DECVCA1", RoleCVCA, "cvca", "cvca", true);
    write("Y_LINK", "DECVCA1", "DECVCA2", RoleCVCA, "cvca2", "cvca");
    write("X_DV", "DECVCA2", "DEDV1", RoleDomesticDV, "dv", "cvca2");
    write("A_IS", "DEDV1", "DEIS1", RoleInspectionSystem, "is", "dv");
    write("B_FORGED", "DEDV1", "DEIS2", RoleInspectionSystem, "is", "rogue");
    write("C_ORPHAN", "DEDV9", "DEIS3", RoleInspectionSystem, "is", "dv");
    write("D_ROGUE", "DEROGUE1", "DEROGUE1", RoleCVCA, "cvca", "rogue", true);
    std::filesystem::create_directory(files.Path("sub"));

    Register entries = Register::Load(files.Path("halvern.register"));
    const FolderImport result = ImportFolder(entries, files.Directory(), {0, "tester"});
    EXPECT_EQ(Names(result.added), (std::vector<std::string>{"A_IS", "X_DV", "Y_LINK", "Z_CVCA"}));
    ASSERT_EQ(result.refused.size(), 3u);
    EXPECT_EQ(result.refused[0].second, "the certificate of DEIS2 does not verify with its issuer DEDV1");
    EXPECT_EQ(result.refused[1].second, "no certificate of its issuer DEDV9 is in the folder or the register");
    EXPECT_EQ(result.refused[2].second, "the certificate of DEROGUE1 does not verify with its own key");
    EXPECT_EQ(entries.Issued().size(), 4u);
    EXPECT_FALSE(entries.VerifyAudit());

    // The register's certificates are issuers too, their keys completed along their chain.
    std::filesystem::create_directory(files.Path("later"));
    files.Write("later/IS2", {"DEDV1", "DEIS4", RoleInspectionSystem, true, true, Start, End, "is", "dv"});
    files.Write("later/IS3", {"DEDV1", "DEIS5", RoleInspectionSystem, true, true, Start, End, "is", "rogue"});
    const FolderImport second = ImportFolder(entries, files.Path("later"), {0, "tester"});
    EXPECT_EQ(Names(second.added), std::vector<std::string>{"IS2"});
    ASSERT_EQ(second.refused.size(), 1u);
    EXPECT_EQ(second.refused[0].second, "the certificate of DEIS5 does not verify with its issuer DEDV1");
}

// The register's rows complete their keys along their chains whatever order they were
// recorded in (an older import took files by name).
TEST(FolderImport, TheRegistersCertificatesIssueInAnyOrderOfRows)
{
    InspectionFiles files;
    files.Write("CVCA", {"DECVCA1", "DECVCA1", RoleCVCA, true, true, Start, End, "cvca", "cvca", InspectionFiles::Ecdsa, true});
    files.Write("LINK", {"DECVCA1", "DECVCA2", RoleCVCA, true, true, Start, End, "cvca2", "cvca"});
    files.Write("DV", {"DECVCA2", "DEDV1", RoleDomesticDV, true, true, Start, End, "dv", "cvca2"});
    Register entries = Register::Load(files.Path("halvern.register"));
    for (const char* name : {"DV", "LINK", "CVCA"}) {
        entries.AddExisting(IssuedRow(ReadText(files.Path(std::string(name) + ".cvcert")), name, "", {0, "tester"}));
    }
    std::filesystem::create_directory(files.Path("later"));
    files.Write("later/IS", {"DEDV1", "DEIS1", RoleInspectionSystem, true, true, Start, End, "is", "dv"});
    const FolderImport result = ImportFolder(entries, files.Path("later"), {0, "tester"});
    EXPECT_EQ(Names(result.added), std::vector<std::string>{"IS"});
    EXPECT_TRUE(result.refused.empty()) << result.refused.front().second;
}

} // namespace
