#pragma once

#include <exception>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "errors/MessageRow.h"

namespace halvern {

// A numbered failure of one module with its formatted German and English messages.
class BaseException : public std::exception {
public:
    using Message = std::pair<int, std::string>; // language, text

    ~BaseException() override;

    virtual void WriteXml(std::ostream& out) const;
    virtual std::vector<Message> LookupMessages(int code) const;
    virtual void WriteErrors(std::ostream& out) const;

    // Stores the code, drops the parameters and formats the new templates.
    void SetCode(int code);
    // The message of that language, else the German one, else the empty text.
    std::string GetMessage(int language) const;

    int GetCode() const { return m_code; }
    int GetModuleNumber() const { return m_moduleNumber; }
    const std::string& GetModuleName() const { return m_moduleName; }
    const std::string& GetSourceFile() const { return m_sourceFile; }
    int GetSourceLine() const { return m_sourceLine; }
    const std::vector<std::string>& GetParameters() const { return m_parameters; }

protected:
    BaseException(int moduleNumber, std::string moduleName, std::string sourceFile, int sourceLine);

    void AppendParameter(std::string value);
    // Writes one <error> element per distinct code of a table, ascending.
    static void WriteTable(std::ostream& out, const MessageRow* rows, std::size_t count);
    static std::vector<Message> RowsWithCode(const MessageRow* rows, std::size_t count, int code);

private:
    void FormatMessages();

    int m_moduleNumber;
    std::string m_moduleName;
    std::string m_sourceFile;
    int m_sourceLine;
    int m_code = 0;
    std::vector<Message> m_messages;
    std::vector<std::string> m_parameters;
    std::vector<Message> m_templates;
};

// Formats a value as a text output stream does by default.
template <typename T>
std::string ParameterText(const T& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace halvern
