#pragma once

#include <string>

#include "bytes/SecretBytes.h"

// The PKCS#8 DER of the private key in a file, in the forms OpenSSL writes: PKCS#8 as DER
// or in PEM armour ("-----BEGIN PRIVATE KEY-----", as openssl genpkey writes it), and an EC
// key in the SEC 1 form with its curve ("EC PRIVATE KEY", as openssl ecparam -genkey
// writes it, in PEM armour or as DER), which Crypto++ encodes again as PKCS#8. PEM armour
// counts only when it holds one key block, after any EC PARAMETERS blocks, with nothing but
// base64 in it and nothing but white space after it. Any other content is handed on as it
// stands, for the key loader to refuse. The bytes pass through wiping buffers only. False
// only when the file cannot be read.
bool ReadPrivateKeyDer(const std::string& path, SecretBytes& der);
