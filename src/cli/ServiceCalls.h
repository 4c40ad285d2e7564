#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "online/RequestSending.h"

// Fetches the service's CA certificates (GetCACertificates) into directory, each as
// CHR.cvcert, in the order the service sent them; existing files are written over only with
// force. The files written, in order; nothing and the reason on errors when the call or a
// file fails.
std::vector<std::string> FetchCaCertificates(const ServiceAddress& service, const std::string& directory, bool force,
                                             std::ostream& errors);

// Sends the request file to the service (RequestCertificate) and writes the certificate it
// answers to certificateFile; with a callback address, the certificate the service sends
// later to the listener there (SendCertificates), waited for with a line on errors (over an existing one only with force). Whether it was written;
// the return code or the reason on errors otherwise.
bool SendRequest(const ServiceAddress& service, const std::string& requestFile, const std::string& certificateFile,
                 bool force, std::ostream& errors);
