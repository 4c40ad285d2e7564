#pragma once

#include <nlohmann/json.hpp>

class KestrumSheet;

// The issuing state as the four pages show it after activation: the current CVCA and DV
// (holder references, algorithm, key size, dates, rights, key files) and what the link, DV
// and IS pages propose next. Pages are activated but never left, so nothing is saved.
class StatePrinter {
public:
    // sheet: loaded from the settings, not yet opened.
    static nlohmann::ordered_json Describe(KestrumSheet& sheet);
};
