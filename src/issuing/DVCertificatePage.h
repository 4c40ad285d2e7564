#pragma once

#include <cstdint>
#include <string>

#include "issuing/CertificatePage.h"

// The DV page (dialog 132): DV certificates under the current trust point, DV requests,
// certificates from received requests, and imports of a DV certificate and private key.
// Every successful operation ends in CommitDV.
class DVCertificatePage : public CertificatePage {
public:
    explicit DVCertificatePage(KestrumSheet& sheet);

    // The trust point shown read-only; the next DV from the sheet's NextDV record.
    void OnSetActive() override;
    // Reads the controls and keeps the next DV's parameters in the sheet (saved).
    bool OnKillActive() override;
    bool DoDataExchange(DataExchange& dx) override;

    // "Generate DV Certificate" (1018).
    bool OnGenerateCertificate();
    // "Generate DV Request" (1033).
    bool OnGenerateRequest();
    // "Generate DV Cert. from Request" (1034).
    bool OnCertificateFromRequest();
    // "Import DV Certificate..." (1035).
    bool OnImportCertificate();
    // "Import Private Key" (1038).
    bool OnImportPrivateKey();
    // Records the current DV, proposes the next DV and the IS validity, saves.
    void CommitDV();

private:
    std::string m_trustPointAlgorithm;
    std::string m_trustPointKeySize;
    std::string m_trustPointEffective;
    std::string m_trustPointExpiry;
    bool m_accessDG3 = false;
    bool m_accessDG4 = false;
    std::string m_car;
    std::string m_trustPointKeyFile;
    std::string m_country;
    std::string m_mnemonic;
    std::uint32_t m_serial = 0;
    std::int64_t m_effectiveDate = 0;
    std::int64_t m_expiryDate = 0;
    int m_dvKind = 0; // 0 domestic, 1 foreign
    std::string m_dvKeyFile;
};
