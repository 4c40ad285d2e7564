#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "issuing/inspection/ChainCheck.h"

// The renderings of a chain check: "verify --json" writes the JSON, "verify" one line per
// certificate with its findings below, then the verdict on the chain. Texts from the files
// are escaped.
class ChainPrinter {
public:
    static nlohmann::ordered_json ToJson(const ChainResult& result);
    static void WriteText(std::ostream& out, const ChainResult& result);
};
