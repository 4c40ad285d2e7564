#include <string>

#include "cli/CliRunner.h"

namespace {

using Completion = CliTest;

struct CompletionCase {
    const char* typed; // the words after kestrum-cli; the last one is being completed
    // sorted and joined by single spaces, as sort and paste leave them
    const char* offered;
};

// What bash offers for the words typed, as the installed completion computes it.
TEST_F(Completion, OffersTheCommandsOptionsAndFilesThatTheHelpLists)
{
    ASSERT_EQ(Shell("touch DV.cvcert DV.pkcs8").status, 0);
    const CompletionCase cases[] = {
        {"''", "audit ca-certificates cvca dv is link print register serve state verify"},
        {"d", "dv"},
        {"dv ''", "from-request generate import-cert import-key request"},
        {"dv generate --o", "--out"},
        {"print --j", "--json"},
        {"verify --dir", "--dir"},
        {"dv from-request DV.c", "DV.cvcert"},
        {"dv generate --out DV.p", "DV.pkcs8"},
        {"register ''", "approve decline import list pending show"},
        {"serve --p", "--policy"},
        // A page's options after its operation word, the operation's own among them.
        {"dv generate --no-dg", "--no-dg3 --no-dg4"},
        {"is generate --read-dg2", "--read-dg2 --read-dg20 --read-dg21"},
        {"cvca generate --ty", "--type"},
        {"dv from-request --prev", "--previous"},
        {"dv from-request --previous DV.c", "DV.cvcert"},
        // The program's own options stand before the command only.
        {"dv generate --lock", ""},
        {"--lock", "--lock-wait"},
    };
    for (const CompletionCase& c : cases) {
        const Result result = Shell("bash -c 'source \"$0\"; eval \"COMP_WORDS=(\\\"$1\\\" $2)\"; "
                                    "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kestrum_cli; "
                                    "printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort | paste -sd \" \"' '" KESTRUM_COMPLETION
                                    "' '" KESTRUM_CLI "' \"" + std::string(c.typed) + "\"");
        EXPECT_EQ(result.out, std::string(c.offered) + "\n") << c.typed << '\n' << result.err;
    }
}

} // namespace
