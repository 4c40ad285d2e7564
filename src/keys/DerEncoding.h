#pragma once

#include <string>

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>

#include "bytes/SecretBytes.h"

// The DER encoding of any Crypto++ object that writes one (keys, group parameters, OIDs).
template <typename Encodable>
std::string DerOf(const Encodable& value)
{
    std::string der;
    CryptoPP::StringSink sink(der);
    value.DEREncode(sink);
    return der;
}

// The DER encoding of a private key, in wiping buffers only: Crypto++'s byte queue, whose
// blocks are wiped when released, then the secret bytes. (A string sink would leave
// unwiped copies at every growth.)
template <typename PrivateKey>
SecretBytes SecretDerOf(const PrivateKey& key)
{
    CryptoPP::ByteQueue queue;
    key.DEREncode(queue);
    SecretBytes der(static_cast<std::size_t>(queue.MaxRetrievable()));
    queue.Get(der.data(), der.size());
    return der;
}
