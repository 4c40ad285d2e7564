#pragma once

#include <cstddef>
#include <limits>

#include "errors/BaseException.h"
#include "errors/ErrorCodes.h"

namespace halvern {

// The exception of one module; ErrorCodes names the module and holds its table.
template <typename ErrorCodes>
class ExceptionTmpl : public BaseException {
public:
    ExceptionTmpl(std::string sourceFile, int sourceLine, int code)
        : BaseException(ErrorCodes::ModuleNumber, ErrorCodes::ModuleName, std::move(sourceFile), sourceLine)
    {
        SetCode(code);
    }

    ~ExceptionTmpl() override = default;

    // Appends a parameter and formats the messages again; returns this exception
    // so that calls chain and the thrown object keeps its module type.
    template <typename T>
    ExceptionTmpl& AddParameter(const T& value)
    {
        AppendParameter(ParameterText(value));
        return *this;
    }

    std::vector<Message> LookupMessages(int code) const override
    {
        std::vector<Message> found = RowsWithCode(ErrorCodes::Messages, TableSize, code);
        return found.empty() ? BaseException::LookupMessages(code) : found;
    }

    void WriteErrors(std::ostream& out) const override
    {
        BaseException::WriteErrors(out);
        WriteTable(out, ErrorCodes::Messages, TableSize);
    }

    void WriteXml(std::ostream& out) const override
    {
        out << "<exception>" << std::endl;
        out << "\t<module>" << ErrorCodes::ModuleName << "</module>" << std::endl;
        out << "\t<moduleid>" << ErrorCodes::ModuleNumber << "</moduleid>" << std::endl;
        WriteErrors(out);
        out << "</exception>" << std::endl;
    }

private:
    // Module tables end with a null text; the scan stops there.
    static constexpr std::size_t TableSize = std::numeric_limits<std::size_t>::max();
};

using CCVCertException = ExceptionTmpl<CCVCertErrorCodes>;
using CKeyHolderException = ExceptionTmpl<CKeyHolderErrorCodes>;
using CCVDateException = ExceptionTmpl<CCVDateErrorCodes>;
using CTokenException = ExceptionTmpl<CTokenErrorCodes>;

} // namespace halvern

// Builds the module's exception at the raising line:
//     throw HALVERN_ERROR(CCVCertException, CCVCertErrorCodes::TagNotFound).AddParameter("0x42");
#define HALVERN_ERROR(ExceptionType, code) ::halvern::ExceptionType(__FILE__, __LINE__, (code))
