#pragma once

#include <string>

// HOST:PORT into host and port (port 0: one the system chooses); false when it is not
// written so.
bool SplitListen(const std::string& listen, std::string& host, int& port);
