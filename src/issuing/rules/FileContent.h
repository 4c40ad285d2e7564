#pragma once

#include <string>

#include "bytes/ByteString.h"
#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "errors/Fault.h"

// Decoding a file the operator chose as a certificate or a request. When it is not one, the
// message names the file and says what it holds instead (a request, a certificate, a key,
// a text), or, for a damaged one, why it cannot be read; each is a sentence. Nothing when the
// bytes decode.
Fault CertificateFileFault(const std::string& file, const ByteString& bytes, CCVCert& certificate);
Fault RequestFileFault(const std::string& file, const ByteString& bytes, CCVReqCert& request);
