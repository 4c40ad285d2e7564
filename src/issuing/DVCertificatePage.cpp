/*
 * Binds the DV page to the dialog IDD_DV_PAGE: leaving the page and exchanging data are accepted
 * with true, the generate, request and import handlers answer false, and the sheet's state is not
 * touched here.
 */
#include "issuing/DVCertificatePage.h"

#include "issuing/ControlIds.h"

DVCertificatePage::DVCertificatePage(KestrumSheet& sheet) : CertificatePage(sheet, IDD_DV_PAGE, "DV Certificates") {}

void DVCertificatePage::OnSetActive() {}

bool DVCertificatePage::OnKillActive()
{
    return true;
}

bool DVCertificatePage::DoDataExchange(DataExchange&)
{
    return true;
}

bool DVCertificatePage::OnGenerateCertificate()
{
    return false;
}

bool DVCertificatePage::OnGenerateRequest()
{
    return false;
}

bool DVCertificatePage::OnCertificateFromRequest()
{
    return false;
}

bool DVCertificatePage::OnImportCertificate()
{
    return false;
}

bool DVCertificatePage::OnImportPrivateKey()
{
    return false;
}

void DVCertificatePage::CommitDV() {}
