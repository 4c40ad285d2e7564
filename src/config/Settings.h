#pragma once

#include <string>

#include "config/IssuingState.h"
#include "errors/Fault.h"

// The 40 settings values of the issuing state, in section "Kestrum" of the file
// "halvern.conf" in the given directory. A value the file lacks keeps what state holds.
// Nothing when the file was read or is missing; otherwise the fault naming the file (it
// cannot be read, is no regular file or is too large), and state keeps every value.
Fault LoadSettings(IssuingState& state, const std::string& directory);

// The settings file with state in it, as a save would write it: its path and its text.
struct SettingsFile {
    std::string path;
    std::string text;
};
// Renders state into file; the fault names the value that cannot be stored or why the file
// cannot be read, with file as it was.
Fault RenderSettings(const IssuingState& state, const std::string& directory, SettingsFile& file);
// Writes every value in one replacement of the file, so that a crash leaves either the
// old or the new settings; a settings file that is a symbolic link stays one, and the file
// it points to is replaced. Texts are escaped so that they read back as they are; a text
// holding a line break is not written (its old value stays). False when a value was not
// written or the file could not be replaced.
bool SaveSettings(const IssuingState& state, const std::string& directory);
