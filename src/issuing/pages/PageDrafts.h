#pragma once

#include <cstdint>
#include <string>

#include "config/IssuingState.h"
#include "keys/Catalogue.h"

// The fields of a page that a draft keeps (the CVCA page's, or the link page's for the
// next trust point), reached by reference.
struct DraftFields {
    AlgorithmIndex& algorithm;
    std::string& keySize;
    std::int64_t& effectiveDate;
    std::int64_t& expiryDate;
    TerminalType& type;
    RightBits& rights;
    std::string& country;
    std::string& mnemonic;
    std::uint32_t& serial;
    std::uint8_t& serialDigits;
    std::string& keyToken;
};

// A kept draft of the fields.
PageDraft MakeDraft(const DraftFields& fields);
// The draft's values into the fields.
void TakeDraft(const PageDraft& draft, const DraftFields& fields);
