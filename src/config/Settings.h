#pragma once

#include <string>

#include "config/IssuingState.h"

// The 31 settings values of the issuing state, in section "Kestrum" of the file
// "halvern.conf" in the given directory. A value the file lacks keeps what state holds.
void LoadSettings(IssuingState& state, const std::string& directory);
// Writes every value; failures are not reported, as the program has no use for them.
void SaveSettings(const IssuingState& state, const std::string& directory);
