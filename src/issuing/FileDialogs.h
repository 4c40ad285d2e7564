#pragma once

#include <string>

#include "issuing/Platform.h"

// The file dialogs of the procedures and their filters.

extern const char* const CertificateFilter;        // "CV Cert (*.cvcert)|*.cvcert||"
extern const char* const CertificateFilterWithAll; // the same with "all (*.*)"
extern const char* const PrivateKeyFilter;         // "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||"

// The base path of a generate or request, proposed as the holder reference; no prompt.
FileDialogRequest IssueSaveDialog(const std::string& holderReference);
FileDialogRequest CertificateOpenDialog(const std::string& filter, const std::string& title = {},
                                        const std::string& initialName = {});
FileDialogRequest PrivateKeyOpenDialog();
// The certificate issued for a request, proposed as the request's holder reference.
FileDialogRequest RequestCertificateSaveDialog(const std::string& requestHolderReference);
