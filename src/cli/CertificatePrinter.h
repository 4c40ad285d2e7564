#pragma once

#include <nlohmann/json.hpp>

#include "issuing/inspection/CertificateInspection.h"

// The JSON of a certificate or request description: "print --json" writes it as it is and
// "print" through WriteJsonAsText. Texts from the file are escaped.
class CertificatePrinter {
public:
    // withTrace: include the decoder's trace lines.
    static nlohmann::ordered_json ToJson(const CertificateDescription& description, bool withTrace);
};
