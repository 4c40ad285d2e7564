#pragma once

#include <string>

#include "config/IssuingState.h"

// The 36 settings values of the issuing state, in section "Kestrum" of the file
// "halvern.conf" in the given directory. A value the file lacks keeps what state holds.
void LoadSettings(IssuingState& state, const std::string& directory);
// Writes every value in one replacement of the file, so that a crash leaves either the
// old or the new settings; a settings file that is a symbolic link stays one, and the file
// it points to is replaced. Texts are escaped so that they read back as they are; a text
// holding a line break is not written (its old value stays). False when a value was not
// written or the file could not be replaced.
bool SaveSettings(const IssuingState& state, const std::string& directory);
