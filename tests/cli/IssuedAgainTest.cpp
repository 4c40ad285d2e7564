#include <string>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

// A holder reference the register holds as issued is issued again only with --yes; the
// question names where it was issued before.
class IssuedAgain : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        MakeCvca();
    }

    void Run(const std::string& arguments) const
    {
        const Result result = Cli(arguments);
        ASSERT_EQ(result.status, 0) << arguments << '\n' << result.err;
    }

    // The holder references of the register's certificates, in the order they were issued.
    std::string Holders() const
    {
        std::string holders;
        for (const auto& certificate : nlohmann::json::parse(Cli("register list --json").out))
            holders += certificate["chr"].get<std::string>() + " ";
        return holders;
    }
};

struct Reissue {
    const char* name;
    const char* first;   // issues the holder reference
    const char* again;   // issues it again, writing the file written
    const char* written;
    const char* holder;
    const char* before;  // the file it was issued to first
};

const Reissue Reissues[] = {
    {"explicit serial", "dv generate --serial 1 --out DV1", "dv generate --serial 1 --out DV1B", "DV1B.cvcert",
     "DEDVTEST1", "DV1.cvcert"},
    {"request of a holder the IS page issued",
     "is generate --mnemonic ISTEST --serial 1 --out IS1 && '" KESTRUM_CLI "' is request --mnemonic ISTEST --serial 1 --out REQ",
     "is from-request REQ_Req.cvcert --out IS1B.cvcert", "IS1B.cvcert", "DEISTEST1", "IS1.cvcert"},
    {"trust point", "cvca generate --serial 2 --out CVCA2 --yes", "cvca generate --serial 2 --out CVCA2B",
     "CVCA2B.cvcert", "DECVCATEST2", "CVCA2.cvcert"},
};

TEST_F(IssuedAgain, AsksFirstAndNoWritesNothing)
{
    for (const Reissue& c : Reissues) {
        const Result first = Shell("'" KESTRUM_CLI "' " + std::string(c.first));
        ASSERT_EQ(first.status, 0) << c.name << '\n' << first.err;
        const std::string registered = Holders();
        const std::string settings = ReadText(Path("halvern.conf"));

        const Result declined = Cli(c.again);
        EXPECT_EQ(declined.status, 1) << c.name << '\n' << declined.err;
        EXPECT_NE(declined.err.find(std::string("The holder reference ") + c.holder + " was issued before:\n  " +
                                    Path(c.before) + " on "),
                  std::string::npos)
            << c.name << '\n' << declined.err;
        EXPECT_NE(declined.err.find("No (no terminal to ask; give --yes)"), std::string::npos) << declined.err;
        EXPECT_FALSE(Exists(c.written)) << c.name;
        EXPECT_EQ(Holders(), registered) << c.name;
        EXPECT_EQ(ReadText(Path("halvern.conf")), settings) << c.name;

        const Result accepted = Cli(std::string(c.again) + " --yes");
        EXPECT_EQ(accepted.status, 0) << c.name << '\n' << accepted.err;
        EXPECT_NE(accepted.err.find("Yes (--yes)"), std::string::npos) << accepted.err;
        EXPECT_TRUE(Exists(c.written)) << c.name;
        EXPECT_EQ(Holders(), registered + c.holder + " ") << c.name;
    }
}

// A holder reference not issued before is issued without a question.
TEST_F(IssuedAgain, ANewHolderReferenceIsNotAsked)
{
    Run("dv generate --serial 1 --out DV1");
    const Result next = Cli("dv generate --serial 2 --out DV2");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err.find("issued before"), std::string::npos) << next.err;
}

} // namespace
