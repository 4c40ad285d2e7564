#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

// The text form of a description: one "name: value" line per member, nested objects
// indented, arrays on one line, except the trace with one line per entry.
void WriteJsonAsText(std::ostream& out, const nlohmann::ordered_json& value, int indent = 0);
