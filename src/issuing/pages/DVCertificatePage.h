#pragma once

#include <cstdint>
#include <string>

#include "issuing/pages/RequestIssuingPage.h"

// The DV page (dialog 132): DV certificates under the current trust point, DV requests,
// certificates from received requests, and imports of a DV certificate and private key.
// Every successful operation ends in CommitDV.
class DVCertificatePage : public RequestIssuingPage {
public:
    explicit DVCertificatePage(KestrumSheet& sheet);

    // The trust point shown read-only; the next DV from the sheet's NextDV record.
    void OnSetActive() override;
    // Reads the controls and keeps the next DV's parameters in the sheet (saved).
    bool OnKillActive() override;
    // The controls shared with the IS page, then the radio group "Domestic DV" / "Foreign DV".
    bool DoDataExchange(DataExchange& dx) override;

    // The buttons: "Generate DV Certificate" (1018) OnGenerateCertificate, "Generate DV
    // Request" (1033) OnGenerateRequest, "Generate DV Cert. from Request" (1034)
    // OnCertificateFromRequest, "Import DV Certificate..." (1035) OnImportCertificate, and:

    // "Import Private Key" (1038): the chosen path becomes the current DV's key.
    bool OnImportPrivateKey();
    // Records the current DV, proposes the next DV and the IS validity, saves.
    void CommitDV();

protected:
    Validity IssuerValidity() const override;
    const std::string& IssuerPrivateKeyFile() const override;
    const std::string& IssuerCertificateFile() const override;
    std::string IssuerHolderReference() const override;
    std::uint8_t HolderRole() const override;
    std::string ExpectedIssuerReference() const override;
    std::string PreviousPrivateKeyFile() const override;
    std::string PreviousHolderReference() const override;
    void Conclude() override;
    // The trust point takes over the algorithm of the imported DV key.
    void TakeOverImported(const CCVCert& certificate) override;

private:
    int m_dvKind = 0; // 0 "Domestic DV", 1 "Foreign DV"
};
