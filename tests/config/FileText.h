#pragma once

#include <string>
#include <vector>

#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

// Whole text files for the settings tests.

// Lines joined by single line feeds, as the file store writes them.
inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}
