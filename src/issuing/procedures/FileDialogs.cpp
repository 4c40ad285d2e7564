/*
 * Builds the descriptions of the file dialogs; nothing here opens a dialog or touches a file. A
 * function picks its title from one table by the issue kind, or takes it from the caller, and adds
 * a filter, a proposed name and the flags for saving. The open dialogs share
 * CertificateOpenDialog, except the one for private keys, and the two that save a new key pair's
 * files share BaseSaveDialog. Titles and filters stay English until they are put into a request,
 * where Translate is applied once.
 */
#include "issuing/procedures/FileDialogs.h"

#include "text/DisplayLanguage.h"

// A filter is a row of label and pattern pairs separated by bars and closed by a double bar.
// Several patterns in one pair are separated by semicolons, as in IssueFilesFilter.
const char* const CertificateFilter = "CV Cert (*.cvcert)|*.cvcert||";
const char* const CertificateFilterWithAll = "CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||";
const char* const PrivateKeyFilter = "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||";
const char* const IssueFilesFilter =
    "CV Cert, requests and keys (*.cvcert;*.pkcs8;*.pub)|*.cvcert;*.pkcs8;*.pub|all (*.*)|*.*||";
const char* const RequestFilter = "CV Request (*_Req.cvcert)|*_Req.cvcert|CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||";

namespace {

// The dialog titles of each kind.
struct DialogTitles {
    IssueKind kind;
    const char* generate;
    const char* request;
    const char* importCertificate;
    const char* importKey;
    const char* openRequest;
    const char* requestCertificate;
};

// The initializers are positional: a new title column needs its place in DialogTitles and in every
// row.
const DialogTitles Titles[] = {
    {IssueKind::CVCA, "Save the CVCA certificate and key as", "", "Open a CVCA certificate",
     "Open the CVCA private key", "", ""},
    {IssueKind::Link, "Save the link certificate and the new CVCA key as", "", "", "", "", ""},
    {IssueKind::DV, "Save the DV certificate and key as", "Save the DV request and key as", "Open a DV certificate",
     "Open the DV private key", "Open a DV request", "Save the DV certificate for the request as"},
    {IssueKind::IS, "Save the IS certificate and key as", "Save the IS request and key as", "Open an IS certificate",
     "Open the IS private key", "Open an IS request", "Save the IS certificate for the request as"},
};

const DialogTitles& TitlesOf(IssueKind kind)
{
    for (const DialogTitles& titles : Titles)
        if (titles.kind == kind)
            return titles;
    // A kind without a row gets the first one, so the CVCA row has to stay at the top.
    return Titles[0];
}

// The name chosen here is a base from which the names of several files are made, so the holder
// reference is proposed without an extension and no default extension is set.
FileDialogRequest BaseSaveDialog(const char* title, const std::string& holderReference)
{
    FileDialogRequest request;
    request.open = false;
    request.title = Translate(title);
    request.initialName = holderReference;
    request.filter = Translate(IssueFilesFilter);
    return request;
}

} // namespace

FileDialogRequest IssueSaveDialog(IssueKind kind, const std::string& holderReference)
{
    return BaseSaveDialog(TitlesOf(kind).generate, holderReference);
}

FileDialogRequest RequestSaveDialog(IssueKind kind, const std::string& holderReference)
{
    return BaseSaveDialog(TitlesOf(kind).request, holderReference);
}

FileDialogRequest CertificateImportDialog(IssueKind kind)
{
    return CertificateOpenDialog(kind == IssueKind::CVCA ? CertificateFilterWithAll : CertificateFilter,
                                 TitlesOf(kind).importCertificate);
}

FileDialogRequest CertificateOpenDialog(const std::string& filter, const std::string& title,
                                        const std::string& initialName)
{
    // The open flag keeps its default here; only the save dialogs set it, to false.
    FileDialogRequest request;
    request.title = Translate(title.c_str());
    request.defaultExtension = "cvcert";
    request.initialName = initialName;
    request.filter = Translate(filter.c_str());
    return request;
}

FileDialogRequest PrivateKeyOpenDialog(IssueKind kind)
{
    FileDialogRequest request;
    request.title = Translate(TitlesOf(kind).importKey);
    request.defaultExtension = "pkcs8";
    request.filter = Translate(PrivateKeyFilter);
    return request;
}

FileDialogRequest PreviousCertificateDialog(const std::string& title, const std::string& initialName)
{
    // The title is passed on in English because CertificateOpenDialog translates it; translating
    // it here too would look up an already translated text.
    FileDialogRequest request = CertificateOpenDialog(CertificateFilter, title, initialName);
    request.previousCertificate = true;
    return request;
}

FileDialogRequest RequestOpenDialog(IssueKind kind)
{
    return CertificateOpenDialog(RequestFilter, TitlesOf(kind).openRequest);
}

FileDialogRequest RequestCertificateSaveDialog(IssueKind kind, const std::string& requestHolderReference)
{
    FileDialogRequest request;
    request.open = false;
    request.title = Translate(TitlesOf(kind).requestCertificate);
    request.defaultExtension = "cvcert";
    // One file is written here, not a set, so the full name is proposed: a request from
    // DETEST00001 gives DETEST00001.cvcert. The overwrite prompt belongs to this dialog, whereas
    // BaseSaveDialog requests none.
    request.initialName = requestHolderReference + ".cvcert";
    request.filter = Translate(CertificateFilter);
    request.overwritePrompt = true;
    return request;
}

FileDialogRequest DetailsOpenDialog()
{
    return CertificateOpenDialog(CertificateFilterWithAll, "Open a certificate or request");
}
