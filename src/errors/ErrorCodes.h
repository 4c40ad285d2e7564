#pragma once

#include "errors/MessageRow.h"

namespace halvern {

// Each error code class names its module and holds the module's message table.
struct CCVCertErrorCodes {
    static constexpr const char* ModuleName = "CCVCert";
    static constexpr int ModuleNumber = 1;
    static const MessageRow Messages[];
};

struct CKeyHolderErrorCodes {
    static constexpr const char* ModuleName = "CKeyHolder";
    static constexpr int ModuleNumber = 2;
    static const MessageRow Messages[];
};

struct CCVDateErrorCodes {
    static constexpr const char* ModuleName = "CCVDate";
    static constexpr int ModuleNumber = 3;
    static const MessageRow Messages[];
};

// Keys on a PKCS#11 token: the module, the token, its PIN and its objects.
struct CTokenErrorCodes {
    static constexpr const char* ModuleName = "CToken";
    static constexpr int ModuleNumber = 4;
    static const MessageRow Messages[];
};

// The table of the codes below 9, common to every module.
struct BaseErrorCodes {
    static constexpr const char* ModuleName = "BaseException";
    static constexpr int ModuleNumber = -1;
    static constexpr int RowCount = 14;
    static const MessageRow Messages[RowCount];
};

} // namespace halvern
