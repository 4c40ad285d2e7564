#pragma once

#include <string>

#include "issuing/rules/IssueRules.h"
#include "issuing/frontend/Platform.h"

// The file dialogs of the procedures: their titles say what is chosen, their filters show
// the files of that kind.

extern const char* const CertificateFilter;        // "CV Cert (*.cvcert)|*.cvcert||"
extern const char* const CertificateFilterWithAll; // the same with "all (*.*)"
extern const char* const PrivateKeyFilter;         // "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||"
extern const char* const IssueFilesFilter;         // certificates, requests and keys, then all files
extern const char* const RequestFilter;            // "*_Req.cvcert", certificates, all files

// The base path of a generate or request, proposed as the holder reference; no prompt.
FileDialogRequest IssueSaveDialog(IssueKind kind, const std::string& holderReference);
FileDialogRequest RequestSaveDialog(IssueKind kind, const std::string& holderReference);
// The certificate an import takes over: every file on the CVCA page, certificates on the others.
FileDialogRequest CertificateImportDialog(IssueKind kind);
FileDialogRequest CertificateOpenDialog(const std::string& filter, const std::string& title = {},
                                        const std::string& initialName = {});
FileDialogRequest PrivateKeyOpenDialog(IssueKind kind);
// The previous certificate of a request's holder, which checks the request's outer signature.
FileDialogRequest PreviousCertificateDialog(const std::string& title, const std::string& initialName);
// A received request of that kind.
FileDialogRequest RequestOpenDialog(IssueKind kind);
// The certificate issued for a request, proposed as the request's holder reference.
FileDialogRequest RequestCertificateSaveDialog(IssueKind kind, const std::string& requestHolderReference);
// Any certificate or request, to show its details.
FileDialogRequest DetailsOpenDialog();
