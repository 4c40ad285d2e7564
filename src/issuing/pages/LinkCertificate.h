#pragma once

#include <cstdint>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/pages/CertificatePage.h"
#include "issuing/procedures/Issued.h"
#include "issuing/pages/PageDrafts.h"
#include "keys/Catalogue.h"

// The link certificate page (dialog 131): a new CVCA key pair with a link certificate that
// the current CVCA key signs; afterwards the new key is the trust point.
class LinkCertificate : public CertificatePage {
public:
    explicit LinkCertificate(KestrumSheet& sheet);

    // Algorithm list, resource key sizes and country codes.
    void OnInitDialog() override;
    // The current CVCA shown read-only and the next link proposed.
    void OnSetActive() override;
    bool DoDataExchange(DataExchange& dx) override;
    // Keeps the edited fields of the next link as the page's draft (saved).
    bool OnApply() override;

    // Selection change in the new algorithm list (1030): only that list is read; the key
    // size list is refilled with the sizes that can sign with the new algorithm, keeping
    // a chosen size that is among them.
    void OnAlgorithmChanged();
    // "Generate Link Certificate": new key pair, link certificate, commit, activation.
    bool OnGenerate();

private:
    // Shows the key sizes that can sign with the algorithm unless the list shows them
    // already; force: always, without keeping the chosen size.
    void RefillKeySizes(SignatureAlgorithm algorithm, bool force);
    // The new key becomes the sheet's CVCA; proposes the next DV validity; saves.
    void Commit(const Issued& issued);
    // The fields of the next link a draft keeps (and the domain parameters choice).
    DraftFields EditedFields();

    AlgorithmIndex m_newAlgorithm{0};
    std::string m_newKeySize = "224";
    std::string m_cvcaAlgorithmName;
    std::string m_cvcaKeySize;
    std::string m_cvcaEffective;
    std::string m_cvcaExpiry;
    // The trust point's terminal type and rights, which the new CVCA certificate keeps.
    TerminalType m_type = TerminalType::InspectionSystem;
    RightBits m_rights = 0;
    std::string m_car;
    std::string m_cvcaKeyName;
    std::string m_country;
    std::string m_mnemonic;
    std::uint32_t m_serial = 0;
    std::uint8_t m_serialDigits = 0;
    // Where new keys go: a token label or PKCS#11 URI; empty: key files.
    std::string m_keyToken;
    std::int64_t m_newEffectiveDate = 0;
    std::int64_t m_newExpiryDate = 0;
    // Checked: the link certificate carries the domain parameters also on the trust
    // point's own curve, which peers need to follow the link; unchecked: only when the key
    // type changes.
    bool m_domainParametersAlways = true;
    SignatureAlgorithm m_keySizesShown = SignatureAlgorithm::EcdsaSha224;
};
