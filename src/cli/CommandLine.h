#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ConsolePlatform.h"
#include "cli/FolderSession.h"
#include "cli/PageCommand.h"
#include "cli/ServeCommand.h"
#include "cli/ServiceCalls.h"
#include "issuing/register/RegisterQuery.h"

struct ChainResult;

namespace CLI {
class App;
}

// The kestrum-cli commands: the page operations (cvca, link, dv, is), state, print and
// verify. Parses the arguments, then hands plain values to the classes that do the work.
class CommandLine {
public:
    CommandLine(std::ostream& out, std::ostream& errors, std::istream& input, bool inputIsTerminal,
                bool errorsIsTerminal);

    // The exit status: 0 for success, 1 for a failed or refused operation, 2 for wrong
    // option values, and CLI11's status for arguments it cannot parse.
    int Run(int argc, char** argv);

    // What the page commands take from the command line.
    struct PageArguments {
        PageSettings settings;
        std::string effective;
        std::string expiry;
        DialogAnswers answers;
        bool yes = false;
        bool force = false;
        PinSources pins;
    };

private:
    // A command: its name and description, and what adds its options and operations.
    struct Command {
        const char* name;
        const char* description;
        void (CommandLine::*fill)(CLI::App& command);
    };
    static const Command Commands[];

    void FillCvca(CLI::App& cvca);
    void FillLink(CLI::App& link);
    void FillDv(CLI::App& dv);
    void FillIs(CLI::App& is);
    void FillHolderPage(CLI::App& holder, PageIndex index);
    void AddOperation(CLI::App& page, const char* name, const char* description, PageIndex index,
                      PageOperation operation, const char* fileName = nullptr);
    void FillState(CLI::App& state);
    void FillPrint(CLI::App& print);
    void FillVerify(CLI::App& verify);
    void FillRegister(CLI::App& registerCommand);
    void FillAudit(CLI::App& audit);
    void FillServe(CLI::App& serve);
    void FillCaCertificates(CLI::App& command);

    int RunPage(PageIndex index, PageOperation operation);
    int RunState();
    int RunCaCertificates();
    // Sends the request the page just wrote (--send) and imports the certificate answered.
    int SendRequested(PageIndex index);
    int RunPrint();
    // The certificates above --issuer, from the trust point down, as its folder holds them.
    std::vector<std::string> ChainAboveIssuer() const;
    int RunVerify();
    // Prints a checked chain as text or JSON; whether it is valid.
    bool WriteChain(const ChainResult& result);
    // One of the register commands, on a RegisterCommand for the settings folder.
    template <typename Work>
    int RunRegister(const Work& work);

    std::ostream& m_out;
    std::ostream& m_errors;
    std::istream& m_input;
    bool m_inputIsTerminal;
    bool m_errorsIsTerminal;
    CommandFolder m_folder;

    // The command chosen, run after parsing.
    std::function<int()> m_action;
    PageArguments m_page;
    std::string m_inputFile;
    std::string m_issuer;
    std::vector<std::string> m_chain;
    std::string m_directory;
    std::string m_at;
    bool m_json = false;
    bool m_trace = false;
    RegisterFilter m_filter;
    std::string m_holder;
    ServeOptions m_serve;
    // The service of --send and ca-certificates --from.
    ServiceAddress m_send;
    // register pending, approve and decline.
    bool m_allExchanges = false;
    std::int64_t m_exchangeId = 0;
    std::string m_reason;
    TlsFiles m_callbackTls;
    // The policy the callback of a decision must meet.
    std::string m_callbackPolicy;
};
