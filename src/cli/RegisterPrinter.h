#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/Register.h"

// The renderings of the register: "register list" one line per certificate (or a JSON
// array), "register show" everything the register holds on one holder. Texts from files are
// escaped; dates are local days.
class RegisterPrinter {
public:
    static nlohmann::ordered_json Certificate(const IssuedCertificate& certificate, std::int64_t now);
    static void WriteLine(std::ostream& out, const IssuedCertificate& certificate, std::int64_t now);
    // The certificates with that CHR, their file as it is now, and the requests, imports
    // and audit entries that name it.
    static nlohmann::ordered_json Holder(const Register& entries, const std::vector<IssuedCertificate>& certificates,
                                         const std::string& chr, std::int64_t now);
    // The same as text: a line per certificate, request, import and audit entry.
    static void WriteHolder(std::ostream& out, const nlohmann::ordered_json& holder);
};
