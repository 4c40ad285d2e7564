#pragma once

#include <cstdint>
#include <string>

#include "issuing/CertificatePage.h"

// The IS page (dialog 133): IS certificates under the current DV, IS requests,
// certificates from received requests, and imports of an IS certificate and private key.
// Its values reach the sheet only when the page is left.
class ISCertificatePage : public CertificatePage {
public:
    explicit ISCertificatePage(KestrumSheet& sheet);

    // The current DV shown read-only; the IS parameters from the sheet's IS record.
    void OnSetActive() override;
    // Reads the controls and keeps the IS parameters in the sheet (saved).
    bool OnKillActive() override;
    bool DoDataExchange(DataExchange& dx) override;

    // "Generate IS Certificate" (1018).
    bool OnGenerateCertificate();
    // "Generate IS Request" (1036).
    bool OnGenerateRequest();
    // "Generate IS Cert. from Request" (1037).
    bool OnCertificateFromRequest();
    // "Import IS Certificate" (1015).
    bool OnImportCertificate();
    // "Import Private Key" (1039).
    bool OnImportPrivateKey();
    // Proposes the next IS certificate in the page: serial + 1, dates moved on.
    void AdvanceIS();

private:
    std::string m_trustPointAlgorithm;
    std::string m_trustPointKeySize;
    std::string m_dvEffective;
    std::string m_dvExpiry;
    bool m_accessDG3 = false;
    bool m_accessDG4 = false;
    std::string m_car;
    std::string m_dvKeyFile;
    std::string m_country;
    std::string m_mnemonic;
    std::string m_isKeyFile;
    std::uint32_t m_serial = 0;
    std::int64_t m_effectiveDate = 0;
    std::int64_t m_expiryDate = 0;
};
