#pragma once

#include "bytes/ByteString.h"
#include "keys/Catalogue.h"

// The hash of data with the hash function of a signature algorithm (SHA-1 ... SHA-512), as
// a certificate's extensions hash what they refer to; empty outside the catalogue.
ByteString DigestFor(SignatureAlgorithm algorithm, const ByteString& data);
