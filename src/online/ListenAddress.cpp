/*
 * Splits a listen text at its last colon into host and port.
 */
#include "online/ListenAddress.h"

bool SplitListen(const std::string& listen, std::string& host, int& port)
{
    const std::size_t colon = listen.rfind(':');
    // Colon and digits take at most 6 characters, so port stays below 100000 and cannot overflow.
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size() || listen.size() - colon > 6)
        return false;
    port = 0;
    for (std::size_t index = colon + 1; index < listen.size(); ++index) {
        if (listen[index] < '0' || listen[index] > '9')
            return false;
        port = port * 10 + (listen[index] - '0');
    }
    host = listen.substr(0, colon);
    return port <= 65535;
}
