#pragma once

#include "errors/MessageRow.h"

namespace halvern {

// Each error code class names its module, names its codes and holds the module's message
// table. The numbers are stored with messages and keyed by translations: a code keeps its
// number for good, and a new failure takes a new number.
struct CCVCertErrorCodes {
    static constexpr const char* ModuleName = "CCVCert";
    static constexpr int ModuleNumber = 1;
    static constexpr int TagNotFound = 9;
    static constexpr int BytesLeftOver = 10;
    static constexpr int NotEnoughBytes = 11;
    static constexpr int InvalidOid = 12;
    static const MessageRow Messages[];
};

struct CKeyHolderErrorCodes {
    static constexpr const char* ModuleName = "CKeyHolder";
    static constexpr int ModuleNumber = 2;
    static constexpr int PublicKeyNotLoaded = 9;
    static constexpr int PrivateKeyNotLoaded = 10;
    static constexpr int WrongSignature = 11;
    static constexpr int KeyLengthUnfitForHash = 12;
    static constexpr int CryptoLibraryFailure = 13;
    static constexpr int DomainParametersUnknown = 14;
    static constexpr int TagNotFound = 15;
    static constexpr int InvalidOid = 16;
    static constexpr int InvalidAlgorithmOid = 17;
    static constexpr int InvalidKeyLength = 18;
    static constexpr int BytesLeftOver = 19;
    static constexpr int DomainParametersPresent = 20;
    static constexpr int UnknownAlgorithm = 21;
    static const MessageRow Messages[];
};

struct CCVDateErrorCodes {
    static constexpr const char* ModuleName = "CCVDate";
    static constexpr int ModuleNumber = 3;
    static constexpr int InvalidSize = 9;
    static constexpr int UnexpectedFormat = 10;
    static constexpr int NotAGregorianDate = 11;
    static const MessageRow Messages[];
};

// Keys on a PKCS#11 token: the module, the token, its PIN and its objects.
struct CTokenErrorCodes {
    static constexpr const char* ModuleName = "CToken";
    static constexpr int ModuleNumber = 4;
    static constexpr int ModuleNotLoaded = 9;
    static constexpr int InvalidUri = 10;
    static constexpr int TokenAbsent = 11;
    static constexpr int WrongPin = 12;
    static constexpr int WrongPinTriesCounted = 13;
    static constexpr int WrongPinFinalTry = 14;
    static constexpr int PinLocked = 15;
    static constexpr int KeyAbsent = 16;
    static constexpr int KeyCannotSign = 17;
    static constexpr int MechanismUnsupported = 18;
    static constexpr int KeyCannotBeMade = 19;
    static constexpr int LabelTaken = 20;
    static constexpr int KeyUnfitForAlgorithm = 21;
    static constexpr int TokenRefused = 22;
    static constexpr int NoPin = 23;
    static constexpr int PublicKeyObjectAbsent = 24;
    static constexpr int PinFileAbsent = 25;
    static constexpr int PinFileUnreadable = 26;
    static constexpr int PinDescriptorNotOpen = 27;
    static constexpr int PinDescriptorUnreadable = 28;
    static const MessageRow Messages[];
};

// The table of the codes below 9, common to every module.
struct BaseErrorCodes {
    static constexpr const char* ModuleName = "BaseException";
    static constexpr int ModuleNumber = -1;
    static constexpr int RowCount = 14;
    static constexpr int Unknown = 1;
    static constexpr int Aborted = 2;
    static constexpr int OutOfMemory = 3;
    static constexpr int ParameterTooLarge = 4;
    static constexpr int InvalidParameter = 5;
    static constexpr int Unsupported = 6;
    static constexpr int UnknownLogLevel = 8;
    static const MessageRow Messages[RowCount];
};

} // namespace halvern
