#pragma once

#include <cstdint>
#include <string>

#include "issuing/pages/RequestIssuingPage.h"
#include "issuing/pages/TerminalWording.h"

// The terminal page (dialog 133), the IS page of an IS hierarchy: terminal certificates under
// the current DV, requests, certificates from received requests, and imports of a terminal
// certificate and private key. In an AT or ST hierarchy the certificates it generates may
// carry a certificate description and a terminal sector. Its values reach the sheet only
// when the page is left.
class ISCertificatePage : public RequestIssuingPage {
public:
    explicit ISCertificatePage(KestrumSheet& sheet);

    // The current DV shown read-only; the IS parameters from the sheet's IS record.
    void OnSetActive() override;
    // Reads the controls and keeps the IS parameters in the sheet (saved).
    bool OnKillActive() override;
    // The controls of the DV and IS pages, and in an AT or ST hierarchy the extensions.
    bool DoDataExchange(DataExchange& dx) override;

    // The buttons: "Generate IS Certificate" (1018) OnGenerateCertificate, "Generate IS
    // Request" (1036) OnGenerateRequest, "Generate IS Cert. from Request" (1037)
    // OnCertificateFromRequest, "Import IS Certificate" (1015) OnImportCertificate, and:

    // "Import Private Key" (1039): the chosen path becomes the IS key (kept on leave).
    bool OnImportPrivateKey();
    // Proposes the next IS certificate in the page: serial + 1, dates moved on.
    void AdvanceIS();

protected:
    Platform& GetPlatform() override { return m_wording; }
    Validity IssuerValidity() const override;
    const std::string& IssuerPrivateKeyFile() const override;
    const std::string& IssuerCertificateFile() const override;
    std::string IssuerHolderReference() const override;
    std::uint8_t HolderRole() const override;
    std::string ExpectedIssuerReference() const override;
    std::string PreviousPrivateKeyFile() const override;
    std::string PreviousHolderReference() const override;
    void Conclude() override;
    TerminalExtensionsOrder Extensions() const override;

private:
    // The page's values become the sheet's IS values and are saved (within the operation's
    // transaction while one is open).
    void KeepValues();

    TerminalExtensionsOrder m_extensions;
    TerminalWording m_wording;
};
