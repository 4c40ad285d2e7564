/*
 * Keeps the templates of the current error code and the messages formatted from them in step:
 * setting the code or appending a parameter formats every language again. Templates come from the
 * virtual LookupMessages, so a derived class can bring its own table. The same rows can be written
 * out as XML.
 */
#include "errors/BaseException.h"

#include <set>

#include "errors/ErrorCodes.h"

namespace halvern {

BaseException::BaseException(int moduleNumber, std::string moduleName, std::string sourceFile, int sourceLine)
    : m_moduleNumber(moduleNumber)
    , m_moduleName(std::move(moduleName))
    , m_sourceFile(std::move(sourceFile))
    , m_sourceLine(sourceLine)
{
}

BaseException::~BaseException() = default;

// Must come before AppendParameter, because it drops the parameters of the previous code.
void BaseException::SetCode(int code)
{
    m_code = code;
    m_parameters.clear();
    // Called from a constructor, the virtual lookup reaches the class under construction, not a
    // class derived from it.
    m_templates = LookupMessages(code);
    FormatMessages();
}

void BaseException::AppendParameter(std::string value)
{
    m_parameters.push_back(std::move(value));
    FormatMessages();
}

std::string BaseException::GetMessage(int language) const
{
    for (const auto& message : m_messages)
        if (message.first == language)
            return message.second;
    for (const auto& message : m_messages)
        if (message.first == LanguageGerman)
            return message.second;
    return {};
}

void BaseException::FormatMessages()
{
    m_messages.clear();
    for (const auto& [language, text] : m_templates) {
        std::string message;
        std::size_t next = 0;
        std::size_t position = 0;
        while (position < text.size()) {
            // Each percent sign takes the next parameter, from left to right. "HASH:% Key
            // length:%bits" with SHA1 and 1024 gives "HASH:SHA1 Key length:1024bits". Inserted
            // text is not searched again, so a percent sign in a parameter stays.
            const std::size_t mark = text.find('%', position);
            if (mark == std::string::npos) {
                message += text.substr(position);
                break;
            }
            message += text.substr(position, mark - position);
            // Parameters arrive one by one, so marks without one show this text until the next
            // call.
            message += next < m_parameters.size() ? m_parameters[next++] : std::string("<missing!>");
            position = mark + 1;
        }
        // Surplus parameters are added at the end in angle brackets instead of being lost.
        for (; next < m_parameters.size(); ++next)
            message += " <" + m_parameters[next] + ">";
        m_messages.emplace_back(language, message);
    }
}

std::vector<BaseException::Message> BaseException::RowsWithCode(const MessageRow* rows, std::size_t count, int code)
{
    std::vector<Message> found;
    // Ends at the count or at a row without text, whichever comes first, which suits tables with
    // and without an end row.
    for (std::size_t i = 0; i < count && rows[i].text; ++i)
        if (rows[i].code == code)
            found.emplace_back(rows[i].language, rows[i].text);
    return found;
}

std::vector<BaseException::Message> BaseException::LookupMessages(int code) const
{
    return RowsWithCode(BaseErrorCodes::Messages, BaseErrorCodes::RowCount, code);
}

void BaseException::WriteTable(std::ostream& out, const MessageRow* rows, std::size_t count)
{
    // A code has one row per language; the set merges them and sorts the codes.
    std::set<int> codes;
    for (std::size_t i = 0; i < count && rows[i].text; ++i)
        codes.insert(rows[i].code);
    for (int code : codes) {
        out << "\t<error>" << std::endl;
        out << "\t\t<code>" << code << "</code>" << std::endl;
        for (const auto& [language, text] : RowsWithCode(rows, count, code))
            out << "\t\t<msg lang=\"" << language << "\">" << text << "</msg>" << std::endl;
        out << "\t</error>" << std::endl;
    }
}

void BaseException::WriteErrors(std::ostream& out) const
{
    WriteTable(out, BaseErrorCodes::Messages, BaseErrorCodes::RowCount);
}

void BaseException::WriteXml(std::ostream& out) const
{
    out << "<exception>" << std::endl;
    out << "\t<module>BaseException</module>" << std::endl;
    out << "\t<moduleid>-1</moduleid>" << std::endl;
    WriteErrors(out);
    out << "</exception>" << std::endl;
}

} // namespace halvern
