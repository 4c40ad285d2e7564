#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRunner.h"

namespace {

// The subcommands a help text lists under "Subcommands:".
std::vector<std::string> Subcommands(const std::string& help)
{
    std::vector<std::string> names;
    std::istringstream lines(help.substr(std::min(help.size(), help.find("\nSubcommands:"))));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    static const std::regex item(R"(^  ([a-z][a-z-]*) )");
    for (std::smatch match; std::getline(lines, line) && std::regex_search(line, match, item);)
        names.push_back(match[1]);
    return names;
}

class ManPage : public CliTest {
protected:
    // The man page as its reader sees the words: "\-" is a plain "-".
    static std::string PageText(const std::string& name)
    {
        return std::regex_replace(ReadText(KESTRUM_DATA "/" + name), std::regex(R"(\\-)"), "-");
    }

    // Every command of kestrum-cli, as the words that name it, found through the help texts.
    void Collect(const std::string& words, std::set<std::string>& commands, std::set<std::string>& options) const
    {
        const Result help = Cli(words + " --help");
        ASSERT_EQ(help.status, 0) << words;
        static const std::regex option(R"((^|[ ,])(--[a-z0-9-]+))");
        for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it)
            options.insert((*it)[2]);
        for (const std::string& sub : Subcommands(help.out)) {
            const std::string command = words.empty() ? sub : words + " " + sub;
            commands.insert(command);
            Collect(command, commands, options);
        }
    }
};

// Every command and every option that kestrum-cli's help lists is in its man page.
TEST_F(ManPage, NamesEveryCommandAndOptionOfTheHelp)
{
    std::set<std::string> commands;
    std::set<std::string> options;
    Collect("", commands, options);
    ASSERT_GT(commands.size(), 20u);
    ASSERT_GT(options.size(), 100u);
    const std::string page = PageText("kestrum-cli.1");
    for (const std::string& command : commands) {
        // "dv generate" appears as the page's line "dv generate | request | ...".
        const std::string last = command.substr(command.rfind(' ') + 1);
        EXPECT_TRUE(std::regex_search(page, std::regex("(^|[ |])" + last + "([ |\n]|$)"))) << command;
    }
    for (const std::string& option : options)
        EXPECT_TRUE(std::regex_search(page, std::regex(option + "([^a-z0-9-]|$)"))) << option;
}

// The pages of the package point only to pages that exist: their own, or the peers'.
TEST_F(ManPage, PointsOnlyToPagesThatExist)
{
    const std::set<std::string> peers = {"cvc-print", "cvc-create", "openssl"};
    for (const char* name : {"kestrum.1", "kestrum-cli.1"}) {
        const std::string page = PageText(name);
        static const std::regex reference(R"(\.BR ([a-z-]+) \(1\))");
        int references = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), reference), end; it != end; ++it, ++references) {
            const std::string target = (*it)[1];
            EXPECT_TRUE(peers.count(target) == 1 || std::filesystem::exists(KESTRUM_DATA "/" + target + ".1"))
                << name << " points to " << target << "(1)";
        }
        EXPECT_GT(references, 0) << name;
        const Result lint = Shell("groff -man -ww -z '" KESTRUM_DATA "/" + std::string(name) + "'");
        EXPECT_EQ(lint.status, 0) << name;
        EXPECT_EQ(lint.err, "") << name;
    }
}

} // namespace
