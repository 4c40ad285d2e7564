/*
 * Builds the kestrum-cli command tree with CLI11 and runs one command. Parsing stores the option
 * values in members, and the callback of the chosen command merely records a function in m_action,
 * which Run calls once parsing has succeeded. Operations of the issuing pages go through RunPage,
 * which converts the dates, checks which options belong together and hands over to PageCommand;
 * the other commands have runners of their own. Exit code 0 means success, 1 that the work failed
 * or something was found invalid, and 2 that options were wrong in a way the parser does not see.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/CertificatePrinter.h"
#include "cli/ChainPrinter.h"
#include "cli/ConsolePlatform.h"
#include "cli/FolderSession.h"
#include "cli/JsonText.h"
#include "cli/PageCommand.h"
#include "cli/ProgressLine.h"
#include "cli/PendingCommand.h"
#include "cli/RegisterCommand.h"
#include "cli/StatePrinter.h"
#include "codec/CVDate.h"
#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/inspection/CertificateInspection.h"
#include "issuing/inspection/ChainCheck.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/procedures/IssueFiles.h"

namespace {

// The settings file "halvern.conf" lives in the working directory.
const char* const SettingsDirectory = ".";
// Used twice in Run, to register the option and to step over its value when looking for the
// command name, so the two cannot drift apart.
const char* const LockWaitOption = "--lock-wait";
// The longest wait for the folder's lock that --lock-wait takes: a day.
constexpr int MaxLockWaitSeconds = 24 * 60 * 60;

const char* const Example = R"(Example: a CVCA -> DV -> IS hierarchy in an empty folder
  kestrum-cli cvca generate --algorithm "ECDSA SHA-256" --key-size "Brainpool P256R1" --out DECVCA
  kestrum-cli dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --out DV
  kestrum-cli is generate --mnemonic ISTEST --serial 1 --out IS
  kestrum-cli state
  kestrum-cli print DV.cvcert --issuer DECVCA.cvcert
  kestrum-cli verify DECVCA.cvcert DV.cvcert IS.cvcert)";

// The number that exactly count ASCII digits at position at of text write; nothing when any
// of them is no digit or the text ends before.
std::optional<int> DigitsAt(const std::string& text, std::size_t at, std::size_t count)
{
    // This test makes each index of the loop valid, also when at lies beyond the end. Unlike
    // std::stoi, the loop takes no sign or space and reads "08" as 8. For "2024-05" with at 5 and
    // count 2 the length 7 just suffices and the result is 5.
    if (text.size() < at + count)
        return std::nullopt;
    int value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9')
            return std::nullopt;
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

// The month must be 1 to 12, because it indexes the table; the caller tests that first in the same
// condition. The leap rule gives February 29 days in 2000 and 2024 but 28 in 2100.
int DaysInMonth(int year, int month)
{
    static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// The furthest offset from UTC that a time zone has.
constexpr int MaxOffsetMinutes = 14 * 60;

// The fields of a date text, each within its range; the fault when the text is not written
// exactly as YYYY-MM-DD[THH:MM[:SS]][Z|+HH:MM|-HH:MM].
struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::optional<int> offsetMinutes; // local time when none
};
// Reads the text by fixed positions: the date ends at 10, THH:MM at 16 and the seconds at 19, and
// next marks how far it got. What remains has to be a time zone or nothing. The fault texts start
// with a verb because ParseDate puts the quoted text before them. After a fault, fields may be
// partly filled.
Fault DateFieldsFault(const std::string& text, DateFields& fields)
{
    const auto year = DigitsAt(text, 0, 4);
    const auto month = DigitsAt(text, 5, 2);
    const auto day = DigitsAt(text, 8, 2);
    // The three numbers are tested first: a day at position 8 proves that the text has at least
    // ten characters, so reading positions 4 and 7 is within it.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-')
        return Fault("is no date (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM])");
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month))
        return Fault("is no valid calendar date (month 01-12, day within the month)");
    fields.year = *year;
    fields.month = *month;
    fields.day = *day;
    std::size_t next = 10;
    // Any other character here is left for the zone test below. A zone may follow the date
    // directly, so "2024-05-01Z" is midnight UTC.
    if (next < text.size() && text[next] == 'T') {
        const auto hour = DigitsAt(text, next + 1, 2);
        const auto minute = DigitsAt(text, next + 4, 2);
        // A minute found at next + 4 proves that the colon before it can be read, so that test has
        // to come after the digits.
        if (!hour || !minute || text[next + 3] != ':' || *hour > 23 || *minute > 59)
            return Fault("has no valid time of day (THH:MM[:SS], hours 00-23, minutes 00-59)");
        fields.hour = *hour;
        fields.minute = *minute;
        next += 6;
        if (next < text.size() && text[next] == ':') {
            const auto second = DigitsAt(text, next + 1, 2);
            if (!second || *second > 59)
                return Fault("has no valid seconds (:SS, 00-59)");
            fields.second = *second;
            next += 3;
        }
    }
    // next never exceeds the length, since it moves only past characters already read; at the end
    // this gives an empty text and offsetMinutes stays unset, which means local time.
    const std::string zone = text.substr(next);
    if (zone == "Z") {
        fields.offsetMinutes = 0;
    } else if (!zone.empty()) {
        const auto hours = DigitsAt(zone, 1, 2);
        const auto minutes = DigitsAt(zone, 4, 2);
        // The length test refuses anything after the minutes. "+05:30" gives 5 * 60 + 30 = 330 and
        // "-03:00" gives -180; "+14:00" is the limit of 840 minutes, and "+14:01" is refused.
        if ((zone[0] != '+' && zone[0] != '-') || zone.size() != 6 || zone[3] != ':' || !hours || !minutes ||
            *minutes > 59 || *hours * 60 + *minutes > MaxOffsetMinutes)
            return Fault("ends in an unknown time zone (Z, or +HH:MM / -HH:MM up to 14:00)");
        fields.offsetMinutes = (zone[0] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
    }
    return {};
}

// YYYY-MM-DD is local midnight; YYYY-MM-DDTHH:MM[:SS] is local time unless it ends in Z
// or an offset +HH:MM / -HH:MM. Every field is written with exactly its digits and lies
// within its range. Only the years 2000 to 2099 can be written in a certificate. Reads the
// moment into timestamp; the fault quotes the text and says why it is no such date.
Fault ParseDate(const std::string& text, std::int64_t& timestamp)
{
    DateFields parsed;
    // A Fault tests true when something went wrong, so this branch is the failure, the reverse of
    // a bool result.
    if (const Fault fault = DateFieldsFault(text, parsed))
        return Fault("\"" + text + "\" " + fault.Reason());
    if (!CCVDate::IsEncodableYear(parsed.year))
        return Fault("\"" + text + "\" lies outside 2000-01-01 to 2099-12-31; a certificate writes a two-digit year");
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so 2024-05-01 becomes 124, 4 and 1.
    fields.tm_year = parsed.year - 1900;
    fields.tm_mon = parsed.month - 1;
    fields.tm_mday = parsed.day;
    fields.tm_hour = parsed.hour;
    fields.tm_min = parsed.minute;
    fields.tm_sec = parsed.second;
    // A negative value lets mktime find out whether daylight saving time applies on that day; 0
    // would shift summer dates by an hour in zones that have it.
    fields.tm_isdst = -1;
    // With an offset the fields are first read as if they were UTC, without one as local time. "Z"
    // has the offset 0 but still counts as present, so it takes the timegm branch.
    const std::time_t value = parsed.offsetMinutes ? timegm(&fields) : std::mktime(&fields);
    // -1 is also the last second of 1969, but the year test above rules that moment out, so here
    // it can only mean failure.
    if (value == static_cast<std::time_t>(-1))
        return Fault("\"" + text + "\" is no valid calendar date and time");
    // The offset is how far the written clock is ahead of UTC, so it is subtracted: 12:00+02:00 is
    // 12:00 less 120 * 60 seconds, which is 10:00 UTC.
    const std::int64_t moment =
        static_cast<std::int64_t>(value) - (parsed.offsetMinutes ? *parsed.offsetMinutes * 60 : 0);
    // The certificate holds the local day, which an offset may move into another year.
    const auto instant = static_cast<std::time_t>(moment);
    // The year is tested a second time, now as the local calendar shows it. 2099-12-31T23:30-02:00
    // passes the first test but is 01:30 on 2100-01-01 in UTC, so a machine on UTC refuses it.
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr || !CCVDate::IsEncodableYear(local.tm_year + 1900))
        return Fault("\"" + text +
                     "\" lies outside 2000-01-01 to 2099-12-31 in local time; a certificate writes a two-digit year");
    // Written only here, so on a fault the caller's value is unchanged.
    timestamp = moment;
    return {};
}

// The rights of AT and ST hierarchies, named as OpenPACE's cvc-create names them.
void AddRightOptions(CLI::App& command, PageSettings& settings)
{
    // Options of both types are added to one command, whatever the type of the hierarchy. CLI11
    // refuses a name that is added twice, so the option names must differ across the two tables.
    for (const TerminalType type : {TerminalType::AuthenticationTerminal, TerminalType::SignatureTerminal}) {
        for (const TerminalRight& right : RightsOf(type)) {
            if (right.group == RightGroup::Reserved)
                continue;
            // Copied into a string that each callback captures by value, because the callbacks run
            // during parsing, after this function has returned. The settings are captured by
            // reference and must live until then. Each flag appends a pair of name and grant, and
            // a right that is not mentioned adds nothing.
            const std::string option = right.option;
            const std::string typeName = InfoOf(type).shortName;
            command.add_flag_callback("--" + option, [&settings, option] { settings.rights.emplace_back(option, true); },
                                      "grant " + std::string(right.text) + " (" + typeName + ")");
            command.add_flag_callback("--no-" + option,
                                      [&settings, option] { settings.rights.emplace_back(option, false); },
                                      "withhold " + option);
        }
    }
}

// The number of an open file descriptor as --pin-fd takes it.
int DescriptorNumber(const std::string& text)
{
    // At most nine digits keep std::stoi within int, as 999999999 is below 2147483647, and
    // allowing digits alone rules out signs and spaces. The exception is a CLI11 parse error, so
    // thrown from an option callback it ends in the handler in Run with the usual message.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw CLI::ValidationError("--pin-fd", "\"" + text + "\" is no file descriptor number");
    return std::stoi(text);
}

// --pin-file and --pin-fd, each repeatable: a plain value serves every token, LABEL=VALUE
// the token with that label.
void AddPinOptions(CLI::App& command, PinSources& pins)
{
    using Take = void (*)(PinSource&, const std::string&);
    // Adds one repeatable option; take is what differs, the step that stores a value in its
    // PinSource. It is a plain function pointer, so the lambdas passed below cannot capture
    // anything.
    const auto add = [&command, &pins](const char* name, const std::string& description, const char* typeName,
                                       Take take) {
        // expected(1) lets each occurrence take a single value, so an operation name that follows
        // is not read as another one. TakeAll then gathers the repeated occurrences into one
        // vector for the callback.
        command
            .add_option_function<std::vector<std::string>>(
                name,
                [&pins, take](const std::vector<std::string>& texts) {
                    for (const std::string& text : texts) {
                        const auto [label, value] = SplitPinOption(text);
                        take(pins.For(label), value);
                    }
                },
                description + "; LABEL=" + typeName + " for the token with that label only (repeatable, one per token)")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->type_name(std::string("[LABEL=]") + typeName);
    };
    add("--pin-file", "read the token's PIN from the first line of FILE", "FILE",
        [](PinSource& source, const std::string& file) { source.file = file; });
    add("--pin-fd", "read the token's PIN from the first line of the open file descriptor N", "N",
        [](PinSource& source, const std::string& number) { source.descriptor = DescriptorNumber(number); });
}

// Binds the options that the CVCA, link, DV and IS pages share to the fields of arguments, which
// must outlive the parse. The two dates stay text here; RunPage converts them, as ParseDate
// reports its reason through a Fault and not through the parser.
void AddHolderOptions(CLI::App& command, CommandLine::PageArguments& arguments)
{
    PageSettings& settings = arguments.settings;
    command.add_option("--out", arguments.answers.output, "the path the save dialog returns: the base of the file "
                       "names (from-request: the certificate file)")->type_name("BASE");
    command.add_option("--country", settings.country, "country code of the holder reference (DE, FR, ...)")->type_name("CC");
    command.add_option("--mnemonic", settings.mnemonic, "mnemonic of the holder reference")->type_name("TEXT");
    command.add_option("--serial", settings.serial, "serial number of the holder reference")->type_name("N");
    command.add_option("--effective", arguments.effective, "effective date: YYYY-MM-DD (local midnight) or ISO date-time")->type_name("DATE");
    command.add_option("--expiry", arguments.expiry, "expiry date: YYYY-MM-DD (local midnight) or ISO date-time")->type_name("DATE");
    // Two flags for each group, so that giving neither leaves the setting untouched, which one
    // flag with a default could not express.
    command.add_flag_callback("--dg3", [&settings] { settings.dg3 = true; }, "grant reading data group 3");
    command.add_flag_callback("--no-dg3", [&settings] { settings.dg3 = false; }, "withhold data group 3");
    command.add_flag_callback("--dg4", [&settings] { settings.dg4 = true; }, "grant reading data group 4");
    command.add_flag_callback("--no-dg4", [&settings] { settings.dg4 = false; }, "withhold data group 4");
    AddRightOptions(command, settings);
    command.add_flag("--force", arguments.force, "allow writing over existing files");
    command.add_flag("--yes", arguments.yes, "answer the questions with Yes (issue a certificate for a request, "
                     "issue a holder reference again)");
    AddPinOptions(command, arguments.pins);
    command.add_option("--pkcs11-module", settings.pkcs11Module, "the PKCS#11 module that reaches the tokens (kept "
                       "in the settings; default p11-kit's proxy)")->type_name("PATH");
}

// Where a page's new keys go: files by default.
void AddTokenOptions(CLI::App& command, PageSettings& settings)
{
    // --token and --key-uri fill the same setting, one with a label and the other with a URI, so a
    // command can use just one of them.
    command.add_option("--token", settings.keyToken, "make the new key on the PKCS#11 token with this label; its "
                       "label is the holder reference")->type_name("LABEL");
    command.add_option("--key-uri", settings.keyToken, "make the new key on a token as the PKCS#11 URI names it, "
                       "e.g. \"pkcs11:token=CVCA;object=DECVCA00001\"")->type_name("URI");
}

void AddKeyOptions(CLI::App& command, PageSettings& settings)
{
    // Neither text is compared with the known names while parsing; both go into the settings as
    // typed.
    command.add_option("--algorithm", settings.algorithm, "one of the eleven algorithm names, e.g. \"ECDSA SHA-256\"")->type_name("NAME");
    command.add_option("--key-size", settings.keySize, "curve name (\"Brainpool P256R1\") or RSA size (\"2048\")")->type_name("TEXT");
}

// The extensions of AT and ST terminal certificates, named as OpenPACE's cvc-create names
// those of the certificate description.
void AddExtensionOptions(CLI::App& command, PageSettings& settings)
{
    // Maps each option to the id of the dialog control whose text it supplies. The callbacks
    // append pairs of id and text, so an extension option becomes input to a control and needs no
    // setting of its own.
    const struct {
        const char* name;
        int id;
        const char* description;
        const char* type;
    } options[] = {
        {"--cert-desc", IDC_DESC_TERMS, "terms of usage of the certificate description (*.txt, *.html or *.pdf); the "
         "description is written beside the certificate as BASE.desc", "FILE"},
        {"--issuer-name", IDC_DESC_ISSUER_NAME, "name of the certificate's issuer (certificate description)", "TEXT"},
        {"--issuer-url", IDC_DESC_ISSUER_URL, "URL about the issuer (certificate description)", "URL"},
        {"--subject-name", IDC_DESC_SUBJECT_NAME, "name of the certificate's holder (certificate description)", "TEXT"},
        {"--subject-url", IDC_DESC_SUBJECT_URL, "URL about the holder (certificate description)", "URL"},
    };
    for (const auto& option : options) {
        // Copied because the table is local to this function, while the callback that needs the id
        // runs later.
        const int id = option.id;
        command.add_option_function<std::string>(
                   option.name, [&settings, id](const std::string& text) { settings.extensions.emplace_back(id, text); },
                   option.description)
            ->type_name(option.type);
    }
    command
        .add_option_function<std::vector<std::string>>(
            "--sector-key",
            [&settings](const std::vector<std::string>& files) {
                // The first file goes to the first control and the second to the other, so the
                // order on the command line counts. The size is tested before anything is stored,
                // which also keeps the index within ids.
                const int ids[] = {IDC_SECTOR_KEY1, IDC_SECTOR_KEY2};
                if (files.size() > std::size(ids))
                    throw CLI::ValidationError("--sector-key", "a terminal sector names at most two sector public keys");
                for (std::size_t i = 0; i < files.size(); ++i)
                    settings.extensions.emplace_back(ids[i], files[i]);
            },
            "a sector public key file whose hash the terminal sector extension holds; given once or twice")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("FILE");
}

void AddRequestOptions(CLI::App& command, CommandLine::PageArguments& arguments)
{
    command.add_option("--previous", arguments.answers.previous,
                       "the previous certificate, to check a request's outer signature")->type_name("CERT");
    PageSettings& settings = arguments.settings;
    // The callback runs only when the option is given, so the default stays with PageSettings. The
    // check admits just two words, which is why comparing with "full" is enough to recognise
    // "legacy" as well.
    command.add_option_function<std::string>(
            "--request-form", [&settings](const std::string& form) { settings.requestFullForm = form == "full"; },
            "full (the default: the request names the expected issuer and carries an EC key's domain "
            "parameters, so that peers can check it) or legacy (neither, the older form)")
        ->check(CLI::IsMember({"full", "legacy"}))
        ->type_name("FORM");
}

// The client's TLS files of a call to a service.
void AddClientTlsOptions(CLI::App& command, TlsFiles& tls)
{
    // None of the three is marked as required, because a holder page needs them only with --send.
    // RunPage and RunCaCertificates test for them where they are needed.
    command.add_option("--cert", tls.certificate, "the client's TLS certificate (PEM)")->type_name("PEM");
    command.add_option("--key", tls.key, "the client's TLS private key (PEM)")->type_name("PEM");
    command.add_option("--ca", tls.peers, "the CA certificates that the service's TLS certificate must verify with (PEM)")
        ->type_name("PEM");
}

void WriteDescription(std::ostream& out, const nlohmann::ordered_json& description, bool json)
{
    // dump throws on a string that is not valid UTF-8, so the description must contain none by the
    // time it arrives here. The argument 2 is the indentation.
    if (json)
        out << description.dump(2) << '\n';
    else
        WriteJsonAsText(out, description);
}

} // namespace

// The streams are not copied, so the caller's streams must outlive this object. The folder starts
// as the working directory, and its lock wait can be changed by the main option in Run.
CommandLine::CommandLine(std::ostream& out, std::ostream& errors, std::istream& input, bool inputIsTerminal,
                         bool errorsIsTerminal)
    : m_out(out), m_errors(errors), m_input(input), m_inputIsTerminal(inputIsTerminal),
      m_errorsIsTerminal(errorsIsTerminal), m_folder{SettingsDirectory}
{
}

// The commands in the order the help lists them, each with what it adds to its command.
const CommandLine::Command CommandLine::Commands[] = {
    {"cvca", "CVCA page: the trust point", &CommandLine::FillCvca},
    {"link", "link certificate page: replace the trust point's key", &CommandLine::FillLink},
    {"dv", "DV page: Document Verifier certificates under the trust point", &CommandLine::FillDv},
    {"is", "IS page (the terminal page of AT and ST hierarchies): terminal certificates under the current DV",
     &CommandLine::FillIs},
    {"state", "the issuing state as the pages show it", &CommandLine::FillState},
    {"print", "every field of a certificate or request", &CommandLine::FillPrint},
    {"verify", "check a chain from the CVCA to its last certificate", &CommandLine::FillVerify},
    {"register", "the register of the certificates issued, requests and imports", &CommandLine::FillRegister},
    {"audit", "the audit log of the register", &CommandLine::FillAudit},
    {"serve", "serve the folder's TR-03129 web services (DV and CVCA) over HTTPS", &CommandLine::FillServe},
    {"ca-certificates", "fetch the CA certificates from a TR-03129 service and check their chain",
     &CommandLine::FillCaCertificates},
};

int CommandLine::Run(int argc, char** argv)
{
    CLI::App app{"Issues and checks the card-verifiable certificates of the EAC PKI: a CVCA trust point, link, "
                 "DV and IS certificates and requests. The page commands run the operations of the window's "
                 "pages on the settings file halvern.conf in the working directory.",
                 "kestrum-cli"};
    app.set_version_flag("--version", std::string("kestrum-cli ") + KESTRUM_VERSION);
    // Exactly one command must be named; without one, parsing fails with a message.
    app.require_subcommand(1);
    app.add_option(LockWaitOption, m_folder.lockWaitSeconds,
                   "how long a command waits while another operation holds the folder, in seconds (default " +
                       std::to_string(LockWait::DefaultSeconds) + ", 0 does not wait)")
        ->check(CLI::Range(0, MaxLockWaitSeconds))
        ->type_name("SECONDS");
    // Every command is listed, but only the one the arguments name gets its options and
    // operations: making those of all page commands costs more than a short run itself.
    const char* const* named = argv + 1;
    // Steps over the main options to find the command name. In "--lock-wait 30 dv" the option and
    // its value are skipped as two words, while "--lock-wait=30" is a single word and takes one
    // step. A further main option with a separate value would have to be added to this test, or
    // its value would be taken for the command. The start at argv + 1 requires that argc is at
    // least 1.
    while (named != argv + argc && (*named)[0] == '-')
        named += *named == std::string(LockWaitOption) && named + 1 != argv + argc ? 2 : 1;
    for (const Command& row : Commands) {
        CLI::App* command = app.add_subcommand(row.name, row.description);
        // Filling has to happen before parse, which must know the options by then. When no row
        // matches, the commands stay bare and the parser reports the wrong name.
        if (named != argv + argc && *named == std::string(row.name))
            (this->*row.fill)(*command);
    }
    app.footer(Example);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version requests arrive here as exceptions too. exit writes them to m_out and
        // returns 0, while real faults go to m_errors with a code other than 0.
        return app.exit(error, m_out, m_errors);
    }
    // Called outside the try block, so an exception from the work itself is not reported as a
    // parse error. The 2 covers a command that parsed but recorded no action.
    return m_action ? m_action() : 2;
}

void CommandLine::FillCvca(CLI::App& cvca)
{
    AddKeyOptions(cvca, m_page.settings);
    AddHolderOptions(cvca, m_page);
    AddTokenOptions(cvca, m_page.settings);
    // The lambda below captures through this reference and so reaches the member itself, which is
    // still there when the callback runs after this function has returned.
    PageSettings& cvcaSettings = m_page.settings;
    cvca.add_option_function<std::string>(
            "--type", [&cvcaSettings](const std::string& type) { cvcaSettings.terminalType = type; },
            "the terminal type of the hierarchy: IS (inspection systems, the default), AT (authentication "
            "terminals) or ST (signature terminals)")
        ->check(CLI::IsMember({"IS", "AT", "ST"}))
        ->type_name("TYPE");
    // The three operations share the page's options; each adds just its name, its index and
    // operation and, for the imports, a file argument.
    AddOperation(cvca, "generate", "generate the key pair and the self-signed CVCA certificate", PageIndex::Cvca,
                 PageOperation::Generate);
    AddOperation(cvca, "import-cert", "take over the holder, rights, dates and algorithm of a CVCA certificate",
                 PageIndex::Cvca, PageOperation::ImportCertificate, "FILE");
    AddOperation(cvca, "import-key", "take a private key file as the CVCA key", PageIndex::Cvca,
                 PageOperation::ImportKey, "FILE");
}

void CommandLine::FillLink(CLI::App& link)
{
    AddKeyOptions(link, m_page.settings);
    AddHolderOptions(link, m_page);
    AddTokenOptions(link, m_page.settings);
    PageSettings& linkSettings = m_page.settings;
    // The check admits just two words, so whatever is not "always" here is "when-key-changes".
    // Without the option the setting keeps its default.
    link.add_option_function<std::string>(
            "--domain-parameters",
            [&linkSettings](const std::string& when) { linkSettings.domainParametersAlways = when == "always"; },
            "always (the default: peers can follow the link) or when-key-changes (only for a new algorithm or "
            "key size)")
        ->check(CLI::IsMember({"always", "when-key-changes"}))
        ->type_name("WHEN");
    AddOperation(link, "generate", "new CVCA key pair and a link certificate signed by the current CVCA key",
                 PageIndex::Link, PageOperation::Generate);
}

void CommandLine::FillDv(CLI::App& dv)
{
    FillHolderPage(dv, PageIndex::Dv);
}

void CommandLine::FillIs(CLI::App& is)
{
    FillHolderPage(is, PageIndex::Is);
}

// One routine for both holder pages, as their operations are the same and index tells RunPage
// which page is meant. The extension options belong to the IS page, the choice between a domestic
// and a foreign holder to the DV page.
void CommandLine::FillHolderPage(CLI::App& holder, PageIndex index)
{
    const bool dv = index == PageIndex::Dv;
    AddHolderOptions(holder, m_page);
    AddTokenOptions(holder, m_page.settings);
    AddRequestOptions(holder, m_page);
    if (!dv)
        AddExtensionOptions(holder, m_page.settings);
    if (dv) {
        PageSettings& settings = m_page.settings;
        holder.add_flag_callback("--domestic", [&settings] { settings.foreign = false; }, "a domestic DV");
        holder.add_flag_callback("--foreign", [&settings] { settings.foreign = true; }, "a foreign DV");
    }
    // --send and --callback are merely stored here. Whether the options they depend on were given
    // is tested in RunPage, since the parser has no rule for it.
    holder.add_option("--send", m_send.url,
                      "request: send the request to this TR-03129 service (https://HOST:PORT/dv or /cvca), write the "
                      "certificate it answers beside it and import it")
        ->type_name("URL");
    AddClientTlsOptions(holder, m_send.tls);
    holder.add_option("--callback", m_send.callback,
                      "request with --send: ask for the certificate to be sent later, listen for it on HOST:PORT "
                      "(HTTPS with the --cert, --key and --ca of --send; port 0: one the system chooses) and wait "
                      "until it comes")
        ->type_name("HOST:PORT");
    AddOperation(holder, "generate", "generate a key pair and a certificate signed by the issuer", index,
                 PageOperation::Generate);
    AddOperation(holder, "request", "generate a key pair and a certificate request", index, PageOperation::Request);
    AddOperation(holder, "from-request", "check a received request and issue a certificate for it", index,
                 PageOperation::FromRequest, "REQUEST");
    AddOperation(holder, "import-cert", "take over a certificate as the current one", index,
                 PageOperation::ImportCertificate, "FILE");
    AddOperation(holder, "import-key", "take a private key file", index, PageOperation::ImportKey, "FILE");
}

// Adds one operation as a subcommand of a page. fileName is null for an operation that reads no
// file; otherwise it names a required argument that ends up in m_inputFile.
void CommandLine::AddOperation(CLI::App& page, const char* name, const char* description, PageIndex index,
                               PageOperation operation, const char* fileName)
{
    page.require_subcommand(1);
    CLI::App* command = page.add_subcommand(name, description);
    if (fileName)
        command->add_option(fileName, m_inputFile, "the file the open dialog returns")->required();
    // The options belong to the page and not to the operation. Fallthrough passes an option
    // unknown to the operation up to the page, so "dv generate --out DV" works as well as "dv
    // --out DV generate".
    command->fallthrough();
    command->footer("The options of the page (--out and the controls) are listed by kestrum-cli " + page.get_name() +
                    " --help; they may stand before or after the operation.");
    // Two steps: the outer lambda runs during parsing and stores the inner one, which does the
    // work later. Both take index and operation by value, because the parameters are gone by then.
    command->callback([this, index, operation] { m_action = [this, index, operation] { return RunPage(index, operation); }; });
}

void CommandLine::FillServe(CLI::App& serve)
{
    serve.add_option("--listen", m_serve.listen, "HOST:PORT to listen on (port 0: one the system chooses)")
        ->capture_default_str();
    serve.add_option("--folder", m_serve.folder, "the hierarchy folder served")->capture_default_str()->type_name("DIR");
    serve.add_option("--cert", m_serve.tls.certificate, "the server's certificate (PEM, its chain after it)")
        ->required()->type_name("PEM");
    serve.add_option("--key", m_serve.tls.key, "the server's private key (PEM)")->required()->type_name("PEM");
    serve.add_option("--ca", m_serve.tls.peers, "the CA certificates of the clients accepted (PEM)")
        ->required()->type_name("PEM");
    serve.add_option("--policy", m_serve.policy, "who may make initial requests, for which holder mnemonics")
        ->required()->type_name("FILE");
    serve.footer("Runs in the foreground with its log on standard error until SIGINT or SIGTERM. The DV service "
                 "is at https://HOST:PORT/dv, the CVCA service at /cvca, their WSDL at /dv?wsdl and /cvca?wsdl.");
    serve.callback([this] {
        m_action = [this] {
            // Copied when the action runs and not while the options are added, because --lock-wait
            // has its value only after parsing.
            m_serve.lockWaitSeconds = m_folder.lockWaitSeconds;
            return RunServe(m_serve, m_errors);
        };
    });
}

void CommandLine::FillCaCertificates(CLI::App& command)
{
    // Uses the same members as --send of the holder pages, and --force below the one of the page
    // options. That is possible because a run fills a single command.
    command.add_option("--from", m_send.url, "the service: https://HOST:PORT/dv or /cvca")->required()->type_name("URL");
    AddClientTlsOptions(command, m_send.tls);
    command.add_option("--out", m_directory, "the folder the certificates are written to, each as CHR.cvcert")
        ->type_name("DIR");
    command.add_flag("--force", m_page.force, "write over existing files");
    command.add_flag("--json", m_json, "print the chain's check as JSON");
    command.callback([this] { m_action = [this] { return RunCaCertificates(); }; });
}

int CommandLine::RunCaCertificates()
{
    if (m_send.tls.certificate.empty() || m_send.tls.key.empty() || m_send.tls.peers.empty()) {
        m_errors << "--from needs --cert, --key and --ca\n";
        return 2;
    }
    // An empty result is the failure case and ends with 1 before any chain is printed. Otherwise
    // the fetched certificates are checked at the present moment, and that verdict decides the
    // exit code.
    m_chain = FetchCaCertificates(m_send, m_directory.empty() ? "." : m_directory, m_page.force, m_errors);
    if (m_chain.empty())
        return 1;
    return WriteChain(ChainCheck::Check(m_chain, std::time(nullptr))) ? 0 : 1;
}

int CommandLine::SendRequested(PageIndex index)
{
    // RunPage comes here only when --out was given, so there is a value to take. Both file names
    // are derived from this base by the same function, and the request's must be the one that the
    // request operation has just written.
    const std::string& base = *m_page.answers.output;
    const std::string certificate = IssueFileNames(IssueOperation::Generate, base, false, 0).output;
    if (!SendRequest(m_send, IssueFileNames(IssueOperation::Request, base, false, 0).output, certificate,
                     m_page.force, m_errors))
        return 1;
    // RunPage passes m_inputFile on as the answer to the open dialog, so the certificate received
    // becomes the file to import. That second run is no request and therefore does not send again.
    m_inputFile = certificate;
    return RunPage(index, PageOperation::ImportCertificate);
}

void CommandLine::FillState(CLI::App& state)
{
    state.add_flag("--json", m_json, "print JSON");
    state.callback([this] { m_action = [this] { return RunState(); }; });
}

void CommandLine::FillPrint(CLI::App& print)
{
    print.add_option("FILE", m_inputFile, "certificate or request file")->required();
    print.add_option("--issuer", m_issuer,
                     "issuer certificate: check the signature (a request's outer signature); the chain above it, "
                     "found in its folder, completes a key without domain parameters")
        ->type_name("CERT");
    print.add_flag("--trace", m_trace, "show the decoder's trace lines");
    print.add_flag("--json", m_json, "print JSON");
    print.callback([this] { m_action = [this] { return RunPrint(); }; });
}

void CommandLine::FillVerify(CLI::App& verify)
{
    verify.add_option("CERT", m_chain, "the certificates from the CVCA on, or with --dir the last one of each chain")
        ->required();
    verify.add_option("--dir", m_directory, "find the issuers in DIR by CAR = CHR, one chain per CERT")->type_name("DIR");
    verify.add_option("--at", m_at, "judge the validity at this moment instead of now: YYYY-MM-DD (local midnight) "
                      "or ISO date-time")->type_name("DATE");
    verify.add_flag("--json", m_json, "print JSON");
    verify.callback([this] { m_action = [this] { return RunVerify(); }; });
}

void CommandLine::FillRegister(CLI::App& registerCommand)
{
    registerCommand.require_subcommand(1);
    CLI::App* list = registerCommand.add_subcommand("list", "the certificates issued, one line each");
    RegisterFilter& filter = m_filter;
    // The check accepts a role in any case but does not rewrite it, so "dv" reaches the filter as
    // typed.
    list->add_option_function<std::string>("--role", [&filter](const std::string& role) { filter.role = role; },
                                           "only CVCA, DV, IS, AT or ST certificates")
        ->check(CLI::IsMember({"CVCA", "DV", "IS", "AT", "ST"}, CLI::ignore_case))
        ->type_name("ROLE");
    list->add_option_function<std::string>("--holder", [&filter](const std::string& holder) { filter.holder = holder; },
                                           "only holder references containing TEXT")
        ->type_name("TEXT");
    list->add_option_function<int>("--expiring-within", [&filter](int days) { filter.expiringWithinDays = days; },
                                   "only certificates not expired that expire within N days")
        ->check(CLI::NonNegativeNumber)
        ->type_name("N");
    list->add_flag("--expired", filter.expired, "only expired certificates");
    list->add_flag("--not-yet-valid", filter.notYetValid, "only certificates whose validity has not begun");
    list->add_flag("--json", m_json, "print JSON");
    // Each register command wraps its call in a lambda that receives the RegisterCommand;
    // RunRegister builds that object only when the action runs.
    list->callback([this] {
        m_action = [this] { return RunRegister([this](RegisterCommand& c) { return c.List(m_filter, m_json); }); };
    });

    CLI::App* show = registerCommand.add_subcommand("show", "what the register holds on one holder");
    show->add_option("CHR", m_holder, "the holder reference")->required();
    show->add_flag("--json", m_json, "print JSON");
    show->callback([this] {
        m_action = [this] { return RunRegister([this](RegisterCommand& c) { return c.Show(m_holder, m_json); }); };
    });

    CLI::App* import = registerCommand.add_subcommand(
        "import", "take the certificates of a folder into the register (a hierarchy started before it)");
    import->add_option("DIR", m_directory, "the folder")->required();
    import->callback([this] {
        m_action = [this] { return RunRegister([this](RegisterCommand& c) { return c.Import(m_directory); }); };
    });
    CLI::App* pending = registerCommand.add_subcommand(
        "pending", "the requests received by a service that wait for an operator, with their checks");
    pending->add_flag("--all", m_allExchanges, "every request answered later, with its decision and callback");
    pending->add_flag("--json", m_json, "print JSON");
    pending->callback([this] {
        // Listing makes no callback to a requester, so empty TLS files are passed.
        m_action = [this] { return PendingCommand(m_folder, {}, m_out, m_errors).List(m_allExchanges, m_json); };
    });
    // Both commands are made in one loop and share their members, as they differ in name, help and
    // the value of approve alone.
    for (const bool approve : {true, false}) {
        CLI::App* decide = registerCommand.add_subcommand(
            approve ? "approve" : "decline",
            approve ? "issue the certificate of a pending request, as the service would, and send it to the requester"
                    : "refuse a pending request and tell the requester");
        decide->add_option("ID", m_exchangeId, "the request's number, as register pending lists it")->required();
        decide->add_option("--reason", m_reason, "why, for the register")->type_name("TEXT");
        decide->add_option("--cert", m_callbackTls.certificate, "the service's TLS certificate for the callback (PEM)")
            ->type_name("PEM");
        decide->add_option("--key", m_callbackTls.key, "its private key (PEM)")->type_name("PEM");
        decide->add_option("--ca", m_callbackTls.peers, "the CA certificates the requester's must verify with (PEM)")
            ->type_name("PEM");
        decide->add_option("--policy", m_callbackPolicy,
                           "the service's policy file, which must allow the callback's address")
            ->type_name("FILE");
        // approve is captured by value, because the loop variable no longer exists when the
        // callback runs.
        decide->callback([this, approve] {
            m_action = [this, approve] {
                // Comparing the certificate with each of the other two accepts all three or none.
                // With --cert alone, false differs from true and the command ends with 2 before
                // the request is touched.
                if (m_callbackTls.certificate.empty() != m_callbackTls.key.empty() ||
                    m_callbackTls.certificate.empty() != m_callbackTls.peers.empty()) {
                    m_errors << "--cert, --key and --ca go together\n";
                    return 2;
                }
                // The policy has to be given exactly when the TLS files are: files without a
                // policy are refused, and so is a policy without files. With neither, the decision
                // goes ahead without them.
                if (m_callbackTls.certificate.empty() != m_callbackPolicy.empty()) {
                    m_errors << "--policy goes with --cert, --key and --ca: the callback is made only where the "
                                "service's policy allows\n";
                    return 2;
                }
                // The reason passed on is never empty; without --reason it is the decision itself.
                const std::string why = m_reason.empty() ? (approve ? "approved" : "declined") : m_reason;
                return PendingCommand(m_folder, m_callbackTls, m_out, m_errors)
                    .Decide(m_exchangeId, approve, why, m_callbackPolicy);
            };
        });
    }
}

void CommandLine::FillAudit(CLI::App& audit)
{
    audit.require_subcommand(1);
    CLI::App* verify = audit.add_subcommand("verify", "check that no entry was changed, removed or moved");
    verify->callback([this] {
        m_action = [this] { return RunRegister([](RegisterCommand& c) { return c.VerifyAudit(); }); };
    });
}

// Shared frame of the register and audit commands. The platform gets no prepared answers and
// neither the yes nor the force setting, and it stays alive until work returns, as the command
// uses it. The template is defined in this source file, so it can be used only from here.
template <typename Work>
int CommandLine::RunRegister(const Work& work)
{
    ConsolePlatform platform(m_errors, m_input, m_inputIsTerminal, {}, false, false);
    RegisterCommand command(platform, m_folder, m_out, m_errors);
    return work(command);
}

int CommandLine::RunPage(PageIndex index, PageOperation operation)
{
    // The tuples hold pointers, so one loop can read both texts and write both settings. A text
    // that was not given leaves its setting unset, and a wrong date ends the run before the folder
    // is used.
    for (const auto& [text, value, option] : {std::tuple{&m_page.effective, &m_page.settings.effective, "--effective"},
                                              std::tuple{&m_page.expiry, &m_page.settings.expiry, "--expiry"}}) {
        if (text->empty())
            continue;
        std::int64_t date = 0;
        if (const Fault problem = ParseDate(*text, date)) {
            m_errors << option << ": " << problem.Reason() << '\n';
            return 2;
        }
        *value = date;
    }
    // Left alone when no file was named, so the answer to the open dialog stays unset.
    if (!m_inputFile.empty())
        m_page.answers.input = m_inputFile;
    // Sending belongs to the request operation alone. The import that SendRequested starts with
    // the same members finds this false, which ends the sequence.
    const bool send = !m_send.url.empty() && operation == PageOperation::Request;
    // Tested before the command runs, so that no key pair and request are made that could not be
    // sent afterwards.
    if (send && (!m_page.answers.output || m_send.tls.certificate.empty() || m_send.tls.key.empty() ||
                 m_send.tls.peers.empty())) {
        m_errors << "--send needs --out, --cert, --key and --ca\n";
        return 2;
    }
    if (!m_send.callback.empty() && m_send.url.empty()) {
        m_errors << "--callback goes with --send\n";
        return 2;
    }
    ConsolePlatform platform(m_errors, m_input, m_inputIsTerminal, m_page.answers, m_page.yes, m_page.force,
                             m_page.pins);
    PageCommand command(platform, m_folder, m_errors);
    const int status = command.Run(index, operation, m_page.settings);
    // The request is sent only after it was made successfully; otherwise the status of the command
    // is the result.
    return status == 0 && send ? SendRequested(index) : status;
}

int CommandLine::RunState()
{
    ConsolePlatform platform(m_errors, m_input, m_inputIsTerminal, {}, false, false);
    FolderSession session(platform, m_folder, m_errors);
    // The session gets the sheet for reading only. The state is written in either case, and errors
    // that the platform counted on the way then turn the exit code into 1.
    return session.Run(KestrumSheet::Use::Reading, [&](KestrumSheet& sheet) {
        WriteDescription(m_out, StatePrinter::Describe(sheet), m_json);
        return platform.ErrorCount() == 0 ? 0 : 1;
    });
}

int CommandLine::RunPrint()
{
    // The description is printed even when it is not sound, so the user sees what was read; just
    // the exit code reports the failure.
    const CertificateDescription description = CertificateInspection(m_issuer, ChainAboveIssuer()).Describe(m_inputFile);
    WriteDescription(m_out, CertificatePrinter::ToJson(description, m_trace), m_json);
    return description.IsSound() ? 0 : 1;
}

std::vector<std::string> CommandLine::ChainAboveIssuer() const
{
    if (m_issuer.empty())
        return {};
    const std::string folder = std::filesystem::path(m_issuer).parent_path().string();
    // An issuer given as a bare file name has an empty parent path, which stands for the working
    // directory.
    std::optional<std::vector<std::string>> chain = ChainCheck::FindChain(folder.empty() ? "." : folder, m_issuer).chain;
    // A chain that cannot be completed is no error here: the inspection then goes on with the
    // issuer alone. The test for an empty chain is needed because pop_back on an empty vector is
    // undefined.
    if (!chain || chain->empty())
        return {};
    // The last entry is the issuer itself, which the inspection receives separately. For an issuer
    // DV under a CVCA this leaves just the CVCA.
    chain->pop_back();
    return *chain;
}

int CommandLine::RunVerify()
{
    // Holds the present moment unless --at replaces it, and serves as the one moment for the whole
    // run.
    std::int64_t at = std::time(nullptr);
    if (!m_at.empty()) {
        if (const Fault problem = ParseDate(m_at, at)) {
            m_errors << "--at: " << problem.Reason() << '\n';
            return 2;
        }
    }
    // Without --dir the arguments are the links of a single chain, in the order given; with it,
    // each argument is the end of a chain of its own.
    if (m_directory.empty())
        return WriteChain(ChainCheck::Check(m_chain, at)) ? 0 : 1;

    ProgressLine reading(m_errors, m_errorsIsTerminal, "reading the folder", "files");
    const std::vector<ChainSearch> searches = ChainCheck::FindChains(
        m_directory, m_chain, [&reading](std::size_t done, std::size_t total) { reading.Show(done, total); });
    // front needs at least one search, which holds because CERT is required. The notes are taken
    // from the first search alone and so appear once, however many chains there are.
    for (const std::string& note : searches.front().notes)
        m_errors << "note: " << note << '\n';
    ProgressLine checking(m_errors, m_errorsIsTerminal, "checking the chains", "certificates");
    // One object serves the checks of all chains in this run, which share the same moment.
    CheckedPrefixes issuers;
    bool valid = true;
    for (std::size_t done = 0; done < searches.size(); ++done) {
        const ChainSearch& search = searches[done];
        // WriteChain stands before valid on purpose: the other way round, && would skip it after
        // the first invalid chain, and the later ones would be neither checked nor printed. A
        // chain that was not found makes the result invalid too, but the loop goes on.
        if (search.chain)
            valid = WriteChain(ChainCheck::Check(*search.chain, at, &issuers)) && valid;
        else {
            m_errors << search.problem.Reason() << '\n';
            valid = false;
        }
        checking.Show(done + 1, searches.size());
    }
    return valid ? 0 : 1;
}

// Prints one result and returns its validity, from which the callers form the exit code. It is
// called once per chain, so --json together with --dir writes several JSON documents one after
// another and no enclosing array.
bool CommandLine::WriteChain(const ChainResult& result)
{
    if (m_json)
        m_out << ChainPrinter::ToJson(result).dump(2) << '\n';
    else
        ChainPrinter::WriteText(m_out, result);
    return result.valid;
}
