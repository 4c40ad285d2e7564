#pragma once

#include <string>
#include <utility>

// What a check found: nothing when it passed, else why it failed, a sentence in the display
// language ready to follow a message ("the key DV.pkcs8 does not belong to DEDVTEST1").
// Read it as a condition: `if (const Fault fault = Check()) ShowRefusal(fault.Reason());`.
class Fault {
public:
    // The check passed.
    Fault() = default;
    // The check failed for the reason.
    explicit Fault(std::string reason) : m_failed(true), m_reason(std::move(reason)) {}

    // Whether the check failed.
    explicit operator bool() const { return m_failed; }
    // Why the check failed; empty when it passed.
    const std::string& Reason() const { return m_reason; }

private:
    bool m_failed = false;
    std::string m_reason;
};
