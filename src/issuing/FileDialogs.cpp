/*
 * Fills in the requests for the save and open dialogs; showing them is left to the caller. Fields
 * not set here keep the defaults of FileDialogRequest.
 */
#include "issuing/FileDialogs.h"

// Each filter is a row of label and pattern pairs separated by | and closed by ||; the label is
// shown, the pattern selects the files.
const char* const CertificateFilter = "CV Cert (*.cvcert)|*.cvcert||";
const char* const CertificateFilterWithAll = "CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||";
const char* const PrivateKeyFilter = "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||";

FileDialogRequest IssueSaveDialog(const std::string& holderReference)
{
    FileDialogRequest request;
    request.open = false;
    request.initialName = holderReference;
    return request;
}

FileDialogRequest CertificateOpenDialog(const std::string& filter, const std::string& title,
                                        const std::string& initialName)
{
    FileDialogRequest request;
    request.title = title;
    request.defaultExtension = "cvcert";
    request.initialName = initialName;
    request.filter = filter;
    return request;
}

FileDialogRequest PrivateKeyOpenDialog()
{
    FileDialogRequest request;
    request.defaultExtension = "pkcs8";
    request.filter = PrivateKeyFilter;
    return request;
}

FileDialogRequest RequestCertificateSaveDialog(const std::string& requestHolderReference)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "cvcert";
    // The extension is already part of the proposed name: the reference DEDV1 gives DEDV1.cvcert.
    request.initialName = requestHolderReference + ".cvcert";
    request.filter = CertificateFilter;
    request.overwritePrompt = true;
    return request;
}
