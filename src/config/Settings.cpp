/*
 * Moves the issuing state between memory and one section of a text file. A set of Visit templates
 * pairs each stored name with its member once, and the visitor passed in decides what happens:
 * Loader reads, Saver writes, Remover deletes. LoadSettings runs a Loader over the state.
 * RenderSettings opens the present file, runs a Saver over its lines and hands back path and text,
 * and SaveSettings puts that text on disk. Because both directions share the pairings, a value
 * added to a Visit function is loaded and saved alike.
 */
#include "config/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "files/FileWriter.h"
#include "config/Config.h"
#include "config/ConfigLine.h"
#include "config/FileConfig.h"
#include "config/SerialText.h"

namespace {

// Part of the file format: Loader, Saver and Remover all address their values under this section,
// so another name would leave the values of existing files unread.
const char* const Section = "Kestrum";
// The kind of store that keeps the settings: the text file.
constexpr int FileStore = 1;

// The path passed to CFileConfig, without the .conf ending of the finished file. "/data" and
// "/data/" both give "/data/halvern"; an empty directory gives the relative name "halvern".
std::string StoreName(const std::string& directory)
{
    // Tested first because back() on an empty string is undefined.
    if (directory.empty())
        return "halvern";
    return directory + (directory.back() == '/' ? "" : "/") + "halvern";
}

// The 40 values in four groups: loading visits them in the order CVCA and DV, next DV,
// IS, IS key file, module and eID values; saving in the order CVCA and DV, IS, next DV,
// IS key file, module and eID values.
template <typename State, typename Visitor>
void VisitCvcaAndDv(State& state, Visitor& visit)
{
    // Stored as a number, not as a name, so a saved file means the same algorithm only as long as
    // the positions keep their meaning.
    visit.Int("CVCAAlgorithm", state.CVCA.Algorithm.position);
    visit.Text("CVCAKeySize", state.CVCA.KeySize);
    visit.Bool("CVCAAccessDG3", state.CVCA.AccessDG3);
    visit.Bool("CVCAAccessDG4", state.CVCA.AccessDG4);
    visit.Text("CVCACountryCode", state.CVCA.CountryCode);
    visit.Text("CVCAMnemonicKey", state.CVCA.MnemonicKey);
    // Number and digit count travel together in one stored text; the count is what brings leading
    // zeros back.
    visit.Serial("CVCASerialNumber", state.CVCA.SerialNumber, state.CVCA.SerialDigits);
    visit.Text("CVCAPrivateKeyFile", state.CVCA.PrivateKeyFile);
    visit.Date("CVCAEffectiveDate", state.CVCA.EffectiveDate);
    visit.Date("CVCAExpiryDate", state.CVCA.ExpiryDate);
    visit.Bool("DVAccessDG3", state.DV.AccessDG3);
    visit.Bool("DVAccessDG4", state.DV.AccessDG4);
    visit.Text("DVCountryCode", state.DV.CountryCode);
    visit.Text("DVMnemonicKey", state.DV.MnemonicKey);
    visit.Serial("DVSerialNumber", state.DV.SerialNumber, state.DV.SerialDigits);
    visit.Text("DVPrivateKeyFile", state.DV.PrivateKeyFile);
    visit.Date("DVEffectiveDate", state.DV.EffectiveDate);
    visit.Date("DVExpiryDate", state.DV.ExpiryDate);
    visit.Text("CVCAHolderReference", state.CVCA.HolderReference);
    visit.Text("DVHolderReference", state.DV.HolderReference);
    visit.Text("CVCACertificateFile", state.CVCA.CertificateFile);
    visit.Text("DVCertificateFile", state.DV.CertificateFile);
}

// State is deduced as const IssuingState when rendering and as plain IssuingState when loading, so
// one body serves both. A member type needs a matching method in Loader and Saver.
template <typename State, typename Visitor>
void VisitNextDv(State& state, Visitor& visit)
{
    visit.Text("NextDVCountryCode", state.NextDV.CountryCode);
    visit.Text("NextDVMnemonicKey", state.NextDV.MnemonicKey);
    visit.Serial("NextDVSerialNumber", state.NextDV.SerialNumber, state.NextDV.SerialDigits);
    visit.Date("NextDVEffectiveDate", state.NextDV.EffectiveDate);
    visit.Date("NextDVExpiryDate", state.NextDV.ExpiryDate);
}

template <typename State, typename Visitor>
void VisitIs(State& state, Visitor& visit)
{
    visit.Bool("ISAccessDG3", state.IS.AccessDG3);
    visit.Bool("ISAccessDG4", state.IS.AccessDG4);
    visit.Text("ISCountryCode", state.IS.CountryCode);
    visit.Text("ISMnemonicKey", state.IS.MnemonicKey);
    visit.Serial("ISSerialNumber", state.IS.SerialNumber, state.IS.SerialDigits);
    visit.Date("ISEffectiveDate", state.IS.EffectiveDate);
    visit.Date("ISExpiryDate", state.IS.ExpiryDate);
}

template <typename State, typename Visitor>
void VisitIsKeyFile(State& state, Visitor& visit)
{
    // This exact spelling is the name that loading and saving share, so it belongs to the file
    // format.
    visit.Text("ISPRivateKeyFile", state.IS.PrivateKeyFile);
    visit.Text("Pkcs11Module", state.Pkcs11Module);
    visit.Type("CVCATerminalType", state.CVCA.Type);
    visit.Rights("CVCARights", state.CVCA.Rights);
    visit.Rights("DVRights", state.DV.Rights);
    visit.Rights("ISRights", state.IS.Rights);
}

// The rights of an AT or ST hierarchy are written as hexadecimal bits.
std::string RightsText(RightBits rights)
{
    // 64 bits need at most 16 hexadecimal digits and the closing null, which fit in 24 characters.
    // Rights of 31 give "1F", and no rights give "0".
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(rights));
    return text;
}

// A rights text that is no hexadecimal number keeps the rights as they were.
std::optional<RightBits> ParseRights(const std::string& text)
{
    // strtoull alone would accept leading blanks, a sign or "0x", stop at the first odd character
    // and clamp a number that is too large. Allowing just 1 to 16 hexadecimal digits rules these
    // out: "1F" gives 31, while "-1" and "1G" give nothing.
    if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 16);
}

// A page draft's values under names that start with prefix, after its "Kept" value.
template <typename Draft, typename Visitor>
void VisitDraftValues(const std::string& prefix, Draft& draft, Visitor& visit)
{
    // With prefix "CVCADraft" the stored name is "CVCADraftTerminalType". The joined string is a
    // temporary that ends with the statement, so a visitor that needs the name later has to copy
    // it, as Saver does.
    visit.Type((prefix + "TerminalType").c_str(), draft.Type);
    visit.Int((prefix + "Algorithm").c_str(), draft.Algorithm.position);
    visit.Text((prefix + "KeySize").c_str(), draft.KeySize);
    visit.Date((prefix + "EffectiveDate").c_str(), draft.EffectiveDate);
    visit.Date((prefix + "ExpiryDate").c_str(), draft.ExpiryDate);
    visit.Bool((prefix + "AccessDG3").c_str(), draft.AccessDG3);
    visit.Bool((prefix + "AccessDG4").c_str(), draft.AccessDG4);
    visit.Rights((prefix + "Rights").c_str(), draft.Rights);
    visit.Text((prefix + "CountryCode").c_str(), draft.CountryCode);
    visit.Text((prefix + "MnemonicKey").c_str(), draft.MnemonicKey);
    visit.Serial((prefix + "SerialNumber").c_str(), draft.SerialNumber, draft.SerialDigits);
    visit.Text((prefix + "KeyToken").c_str(), draft.KeyToken);
    visit.Bool((prefix + "DomainParametersAlways").c_str(), draft.DomainParametersAlways);
}

// Ties a name prefix to the draft it stands for. The bare prefix is itself the stored name of the
// Kept flag, and the pointer to member lets loading and rendering loop over the same table.
struct DraftName {
    const char* prefix;
    PageDraft IssuingState::*draft;
};
const DraftName DraftNames[] = {
    {"CVCADraft", &IssuingState::CvcaDraft},
    {"LinkDraft", &IssuingState::LinkDraft},
};

// Removes the values of a draft that is no longer kept.
class Remover {
public:
    // Offers the same methods as Loader and Saver so that VisitDraftValues can drive it, and
    // ignores the values: the name alone decides what is deleted. A kind of value added to
    // VisitDraftValues needs a method here too.
    explicit Remover(CConfig& store) : m_store(store) {}

    template <typename T>
    void Int(const char* name, T&) { m_store.DeleteKey(Section, name, false); }
    template <typename T>
    void Bool(const char* name, T&) { m_store.DeleteKey(Section, name, false); }
    template <typename T>
    void Text(const char* name, T&) { m_store.DeleteKey(Section, name, false); }
    template <typename T>
    void Date(const char* name, T&) { m_store.DeleteKey(Section, name, false); }
    template <typename T, typename D>
    void Serial(const char* name, T&, D&) { m_store.DeleteKey(Section, name, false); }
    template <typename T>
    void Type(const char* name, T&) { m_store.DeleteKey(Section, name, false); }
    template <typename T>
    void Rights(const char* name, T&) { m_store.DeleteKey(Section, name, false); }

private:
    CConfig& m_store;
};

// Reads each value the store holds into its member; the others keep theirs.
class Loader {
public:
    // Holds a reference, so the store has to outlive the visitor; the same goes for Saver and
    // Remover.
    explicit Loader(CConfig& store) : m_store(store) {}

    void Int(const char* name, int& member) { m_store.GetInt(Section, name, member); }
    void Bool(const char* name, bool& member) { m_store.GetBool(Section, name, member); }
    void Text(const char* name, std::string& member) { m_store.GetString(Section, name, member); }
    void Serial(const char* name, std::uint32_t& member, std::uint8_t& digits)
    {
        // Older files wrote serials above the int range as negative numbers.
        std::string text;
        // Returning before either assignment keeps the old number together with its old digit
        // count.
        if (!m_store.GetString(Section, name, text))
            return;
        // The conversion wraps modulo 2^32, which undoes the negative form: "-1" becomes
        // 4294967295. "00002" gives 2 with 5 digits, and "2" gives 2 with 0 digits.
        member = static_cast<std::uint32_t>(CConfigLine::ParseInteger(text));
        digits = SerialDigits(text);
    }
    // A file without the type holds an IS hierarchy; a type not known keeps the value.
    void Type(const char* name, TerminalType& member)
    {
        std::string text;
        if (m_store.GetString(Section, name, text))
            member = TerminalTypeFromName(text).value_or(member);
    }
    void Rights(const char* name, RightBits& member)
    {
        std::string text;
        if (m_store.GetString(Section, name, text))
            member = ParseRights(text).value_or(member);
    }
    // Dates are decimal seconds over 64 bits; older files hold 32-bit values.
    void Date(const char* name, std::int64_t& member)
    {
        std::string stored;
        // Read as text because the Int path ends in an int member, which is too narrow for 64-bit
        // seconds.
        if (m_store.GetString(Section, name, stored))
            member = CConfigLine::ParseInteger(stored);
    }

private:
    CConfig& m_store;
};

// Writes every value, texts in the escaped form that reads back as the text.
class Saver {
public:
    explicit Saver(CConfig& store) : m_store(store) {}

    void Int(const char* name, int member) { Done(name, m_store.SetInt(Section, name, member, false)); }
    void Bool(const char* name, bool member) { Done(name, m_store.SetBool(Section, name, member, false)); }
    void Text(const char* name, const std::string& member)
    {
        // Free text is the one kind that goes through Escape; serials, rights and dates are
        // written as plain digits, letters or a sign.
        Done(name, m_store.SetString(Section, name, CConfigLine::Escape(member), false));
    }
    // A serial with leading zeros keeps them.
    void Serial(const char* name, std::uint32_t member, std::uint8_t digits)
    {
        // The counterpart of Loader::Serial: 2 with 5 digits is written as "00002", from which
        // loading gets 2 and 5 again.
        Done(name, m_store.SetString(Section, name, FormatSerial(member, digits), false));
    }
    void Type(const char* name, TerminalType member)
    {
        Done(name, m_store.SetString(Section, name, InfoOf(member).shortName, false));
    }
    void Rights(const char* name, RightBits member)
    {
        Done(name, m_store.SetString(Section, name, RightsText(member), false));
    }
    void Date(const char* name, std::int64_t member)
    {
        Done(name, m_store.SetString(Section, name, std::to_string(member), false));
    }

    // The first value that could not be written; empty when all were.
    const std::string& Unwritten() const { return m_unwritten; }

private:
    // Records a failure and lets the visit go on, so the caller has one check to make at the end.
    // Only the first name is kept, and an empty m_unwritten stands for success, so stored names
    // must not be empty.
    void Done(const char* name, bool written)
    {
        if (!written && m_unwritten.empty())
            m_unwritten = name;
    }

    CConfig& m_store;
    std::string m_unwritten;
};

} // namespace

Fault LoadSettings(IssuingState& state, const std::string& directory)
{
    auto file = std::make_unique<CFileConfig>(StoreName(directory));
    // Taken before the move below, after which file is null.
    const Fault failure = file->LoadFailure();
    CConfig store(std::move(file));
    Loader loader(store);
    VisitCvcaAndDv(state, loader);
    VisitNextDv(state, loader);
    VisitIs(state, loader);
    VisitIsKeyFile(state, loader);
    for (const DraftName& name : DraftNames) {
        PageDraft& draft = state.*name.draft;
        // The flag is read before the values because it decides whether they are read at all; with
        // the flag off, the draft's other members stay as they are.
        loader.Bool(name.prefix, draft.Kept);
        if (draft.Kept)
            VisitDraftValues(name.prefix, draft, loader);
    }
    return failure;
}

Fault RenderSettings(const IssuingState& state, const std::string& directory, SettingsFile& rendered)
{
    auto file = std::make_unique<CFileConfig>(StoreName(directory));
    // The store takes over the object, not a copy, so this reference still reaches the changed
    // lines after the move, for as long as store lives.
    CFileConfig& lines = *file;
    // Stops here because the new text is built on the lines already in the file: going on without
    // them would render a text that lacks whatever else the file held.
    if (lines.LoadFailure())
        return lines.LoadFailure();
    CConfig store(std::move(file));
    // Has to come before the first change, so that the visits below alter the held lines and not
    // the file on disk one value at a time.
    store.HoldChanges();
    Saver saver(store);
    VisitCvcaAndDv(state, saver);
    VisitIs(state, saver);
    VisitNextDv(state, saver);
    VisitIsKeyFile(state, saver);
    // A draft is written only while it is kept, so that files without drafts stay as they were.
    for (const DraftName& name : DraftNames) {
        PageDraft draft = state.*name.draft;
        Remover remover(store);
        if (draft.Kept) {
            saver.Bool(name.prefix, true);
            VisitDraftValues(name.prefix, draft, saver);
        } else {
            // Clears the flag and all values of the draft, so that nothing of a dropped draft is
            // left to be loaded later.
            remover.Bool(name.prefix, draft.Kept);
            VisitDraftValues(name.prefix, draft, remover);
        }
    }
    // Checked before rendered is assigned, which is why the caller's file stays untouched on this
    // path.
    if (!saver.Unwritten().empty())
        return Fault("the value " + saver.Unwritten() + " cannot be stored in " + lines.FileName() +
                     " (it holds a line break)");
    rendered = SettingsFile{lines.FileName(), lines.Text()};
    return {};
}

bool SaveSettings(const IssuingState& state, const std::string& directory)
{
    SettingsFile rendered;
    // A Fault tests true when there is a failure, so this leaves before anything is written.
    if (RenderSettings(state, directory, rendered))
        return false;
    const FileWriter writer(FileWriter::Access::Usual, FileWriter::Links::WriteAtTarget);
    // Write also answers with a fault, hence the negation: no fault means saved.
    return !writer.Write(rendered.path, rendered.text);
}
