/*
 * Binds the IS page to the dialog IDD_IS_PAGE: leaving the page and exchanging data are accepted
 * with true, the generate, request and import handlers answer false, and the sheet's state is not
 * touched here.
 */
#include "issuing/ISCertificatePage.h"

#include "issuing/ControlIds.h"

ISCertificatePage::ISCertificatePage(KestrumSheet& sheet) : CertificatePage(sheet, IDD_IS_PAGE, "IS Certificates") {}

void ISCertificatePage::OnSetActive() {}

bool ISCertificatePage::OnKillActive()
{
    return true;
}

bool ISCertificatePage::DoDataExchange(DataExchange&)
{
    return true;
}

bool ISCertificatePage::OnGenerateCertificate()
{
    return false;
}

bool ISCertificatePage::OnGenerateRequest()
{
    return false;
}

bool ISCertificatePage::OnCertificateFromRequest()
{
    return false;
}

bool ISCertificatePage::OnImportCertificate()
{
    return false;
}

bool ISCertificatePage::OnImportPrivateKey()
{
    return false;
}

void ISCertificatePage::AdvanceIS() {}
