#pragma once

#include <string>

#include <cryptopp/filters.h>

// The DER encoding of any Crypto++ object that writes one (keys, group parameters, OIDs).
template <typename Encodable>
std::string DerOf(const Encodable& value)
{
    std::string der;
    CryptoPP::StringSink sink(der);
    value.DEREncode(sink);
    return der;
}
