#pragma once

#include <string>

// The files of a TLS endpoint: its certificate (PEM, the chain after it), its private key
// (PEM), and the CA certificates (PEM) of the peers it accepts.
struct TlsFiles {
    std::string certificate;
    std::string key;
    std::string peers;
};
