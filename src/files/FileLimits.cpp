/*
 * Tries the larger unit first and never rounds: 65536 gives "64 KiB", but 1536 gives "1536 bytes".
 */
#include "files/FileLimits.h"

std::string SizeText(std::size_t bytes)
{
    if (bytes >= FileLimit::MiB && bytes % FileLimit::MiB == 0)
        return std::to_string(bytes / FileLimit::MiB) + " MiB";
    if (bytes >= FileLimit::KiB && bytes % FileLimit::KiB == 0)
        return std::to_string(bytes / FileLimit::KiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}
