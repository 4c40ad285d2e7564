#pragma once

#include <string>

#include "errors/Fault.h"

class CCVCert;

// The certificate of an issuer, in the file the settings or a certificate's CAR name. The
// rules that compare with it stop when it cannot be had; they never pass over it.

// Why the issuer's certificate in the file cannot be had: the file is missing, cannot be
// read, or holds no certificate; the reason names the file and is ready to follow a
// message. Nothing when certificate holds it decoded.
Fault IssuerCertificateFault(const std::string& file, CCVCert& certificate);
