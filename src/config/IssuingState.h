#pragma once

#include <cstdint>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "keys/Catalogue.h"
#include "keys/TokenKeys.h"

// The issuing state that links the levels of the hierarchy. The sheet owns it; the
// settings file persists it between runs. Time stamps are seconds since 1970 UTC.

// The rights of a holder. An IS hierarchy keeps its two in AccessDG3 and AccessDG4, as the
// settings always held them; an AT or ST hierarchy keeps every bit of its type in Rights.
struct HolderRights {
    bool AccessDG3 = true;
    bool AccessDG4 = true;
    RightBits Rights = 0;

    RightBits Get(TerminalType type) const;
    void Set(TerminalType type, RightBits rights);
};

struct CvcaState : HolderRights {
    // The terminal type of the hierarchy: every certificate of it carries that type's
    // holder authorization.
    TerminalType Type = TerminalType::InspectionSystem;
    // A fresh start proposes ECDSA SHA-256 on Brainpool P256R1.
    std::string KeySize = "256";
    AlgorithmIndex Algorithm{2};
    std::int64_t EffectiveDate = 0;
    std::int64_t ExpiryDate = 0;
    std::string CountryCode = "DE";
    std::string MnemonicKey = "CVCATEST";
    std::uint32_t SerialNumber = 1;
    // The serial's written length with its leading zeros; 0: as many digits as it needs.
    std::uint8_t SerialDigits = 0;
    std::string PrivateKeyFile;
    // The holder reference as issued or imported, used as CAR byte for byte; empty in
    // settings written before it was kept (then it is composed from the parts).
    std::string HolderReference;
    // The certificate file of that holder, as issued or imported; empty when not known.
    std::string CertificateFile;
};

struct DvState : HolderRights {
    std::int64_t EffectiveDate = 0;
    std::int64_t ExpiryDate = 0;
    std::string CountryCode;
    std::string MnemonicKey;
    std::uint32_t SerialNumber = 1;
    // The serial's written length with its leading zeros; 0: as many digits as it needs.
    std::uint8_t SerialDigits = 0;
    std::string PrivateKeyFile;
    // As CvcaState::HolderReference and CvcaState::CertificateFile.
    std::string HolderReference;
    std::string CertificateFile;
};

struct NextDvState {
    std::int64_t EffectiveDate = 0;
    std::int64_t ExpiryDate = 0;
    std::string CountryCode = "DE";
    std::string MnemonicKey = "DVTEST";
    std::uint32_t SerialNumber = 1;
    // The serial's written length with its leading zeros; 0: as many digits as it needs.
    std::uint8_t SerialDigits = 0;
};

struct IsState : HolderRights {
    std::int64_t EffectiveDate = 0;
    std::int64_t ExpiryDate = 0;
    std::string CountryCode = "DE";
    std::string MnemonicKey = "ISTEST";
    std::uint32_t SerialNumber = 1;
    // The serial's written length with its leading zeros; 0: as many digits as it needs.
    std::uint8_t SerialDigits = 0;
    std::string PrivateKeyFile;
};

// The fields of the CVCA or link page as the operator applied them without issuing: shown
// instead of the page's proposal until the page issues or imports.
struct PageDraft : HolderRights {
    bool Kept = false;
    TerminalType Type = TerminalType::InspectionSystem;
    AlgorithmIndex Algorithm{1};
    std::string KeySize;
    std::int64_t EffectiveDate = 0;
    std::int64_t ExpiryDate = 0;
    std::string CountryCode;
    std::string MnemonicKey;
    std::uint32_t SerialNumber = 1;
    std::uint8_t SerialDigits = 0;
    std::string KeyToken;
    // The link page's choice of domain parameters.
    bool DomainParametersAlways = true;
};

struct IssuingState {
    CvcaState CVCA;
    DvState DV;
    NextDvState NextDV;
    IsState IS;
    PageDraft CvcaDraft;
    PageDraft LinkDraft;
    // The PKCS#11 module through which keys on tokens are reached.
    std::string Pkcs11Module = DefaultPkcs11Module;
};

// One year: the default validity of a new trust point.
constexpr std::int64_t DefaultCvcaValidity = 31536000;

// The defaults at a start at time now: the CVCA dates run from now for one year.
IssuingState DefaultIssuingState(std::int64_t now);
