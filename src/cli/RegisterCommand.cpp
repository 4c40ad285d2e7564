/*
 * Carries out the register commands: listing certificates, showing one holder, importing a folder
 * and checking the audit log. Each goes through WithRegister, which opens a folder session and
 * passes the sheet and its register to the command's lambda; the lambda's result is meant as the
 * exit code. Import asks for the sheet's Operations use because it changes the register, the
 * others for Reading. Results go to the output stream, notes and problems to the error stream.
 */
#include "cli/RegisterCommand.h"

#include <ctime>
#include <filesystem>

#include "cli/ConsolePlatform.h"
#include "cli/RegisterPrinter.h"
#include "issuing/display/DisplayText.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/register/RegisterRecords.h"

namespace {

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

RegisterCommand::RegisterCommand(ConsolePlatform& platform, CommandFolder folder, std::ostream& out,
                                 std::ostream& errors)
    : m_platform(platform), m_folder(std::move(folder)), m_out(out), m_errors(errors)
{
}

// The work runs only when the sheet has a register; without one the answer is 1. The work gets the
// register by reference and should not keep it beyond the call.
int RegisterCommand::WithRegister(KestrumSheet::Use use,
                                  const std::function<int(KestrumSheet& sheet, const Register& entries)>& work)
{
    FolderSession session(m_platform, m_folder, m_errors);
    return session.Run(use, [&](KestrumSheet& sheet) {
        return sheet.GetRegister() ? work(sheet, *sheet.GetRegister()) : 1;
    });
}

int RegisterCommand::List(const RegisterFilter& filter, bool json)
{
    return WithRegister(KestrumSheet::Use::Reading, [&](KestrumSheet&, const Register& entries) {
        // The time is taken once, so that the selection and every printed line judge the
        // certificates by the same moment.
        const std::int64_t now = Now();
        const std::vector<IssuedCertificate> selected = SelectCertificates(entries.Issued(), filter, now);
        if (json) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const IssuedCertificate& certificate : selected)
                list.push_back(RegisterPrinter::Certificate(certificate, now));
            m_out << list.dump(2) << '\n';
        } else {
            for (const IssuedCertificate& certificate : selected)
                RegisterPrinter::WriteLine(m_out, certificate, now);
        }
        return 0;
    });
}

// Text and JSON are both made from the same holder object. It is printed even when no certificate
// was found; the message and exit code 1 follow, so a script should test the code and not whether
// there was output.
int RegisterCommand::Show(const std::string& chr, bool json)
{
    return WithRegister(KestrumSheet::Use::Reading, [&](KestrumSheet&, const Register& entries) {
        const std::vector<IssuedCertificate> certificates = CertificatesOf(entries, chr);
        const nlohmann::ordered_json holder = RegisterPrinter::Holder(entries, certificates, chr, Now());
        if (json)
            m_out << holder.dump(2) << '\n';
        else
            RegisterPrinter::WriteHolder(m_out, holder);
        if (!certificates.empty())
            return 0;
        m_errors << "The register holds no certificate of " << EscapeText(chr) << ".\n";
        return 1;
    });
}

int RegisterCommand::Import(const std::string& directory)
{
    return WithRegister(KestrumSheet::Use::Operations, [&](KestrumSheet& sheet, const Register&) {
        std::error_code error;
        // The overload with an error code does not throw: a path that is missing or cannot be
        // examined simply gives false.
        if (!std::filesystem::is_directory(directory, error)) {
            m_errors << EscapeText(directory) << ": no folder\n";
            return 1;
        }
        FolderImport result;
        // The lambda fills result by reference, so it is read only after RecordNow returned true.
        // A problem found by ImportFolder does not show in that return value and is tested
        // separately below.
        if (!sheet.RecordNow([&](Register& entries) { result = ImportFolder(entries, directory, StampNow()); }))
            return 1;
        if (!result.problem.empty()) {
            m_errors << result.problem << '\n';
            return 1;
        }
        for (const std::string& note : result.notes)
            m_errors << "note: " << note << '\n';
        for (const std::string& file : result.added)
            m_out << "added " << EscapeText(file) << '\n';
        for (const auto& [file, reason] : result.refused)
            m_out << "refused " << EscapeText(file) << ": " << reason << '\n';
        m_out << result.added.size() << " certificates taken into the register, " << result.known.size()
              << " already there, " << result.refused.size() << " refused, " << result.skipped.size()
              << " other files\n";
        // Only refusals make the import fail. With 5 added, 2 already there and 1 refused the code
        // is 1; with nothing refused it is 0, even if every certificate was already known.
        return result.refused.empty() ? 0 : 1;
    });
}

int RegisterCommand::VerifyAudit()
{
    return WithRegister(KestrumSheet::Use::Reading, [&](KestrumSheet&, const Register& entries) {
        if (const std::optional<std::string> finding = entries.VerifyAudit()) {
            m_out << EscapeText(*finding) << '\n';
            return 1;
        }
        // The count and the last hash show, against a copy kept elsewhere, entries cut from the end.
        const std::vector<AuditEntry> audit = entries.Audit();
        m_out << "the audit log of " << audit.size() << " entries is intact";
        // An empty log has no last entry, and calling back() on an empty vector is undefined.
        if (!audit.empty())
            m_out << "; the last, entry " << audit.back().sequence << ", has the hash " << audit.back().hash;
        m_out << '\n';
        return 0;
    });
}
