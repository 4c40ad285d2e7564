#pragma once

#include <cstdint>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/pages/CertificatePage.h"
#include "issuing/pages/PageDrafts.h"
#include "keys/Catalogue.h"

class CCVCert;
class FileTransaction;

// The CVCA page (dialog 130): generates the trust point's key pair and self-signed
// certificate, or takes over an existing CVCA certificate and private key. Whatever it
// issues or imports becomes the sheet's current CVCA.
class TrustPointPage : public CertificatePage {
public:
    explicit TrustPointPage(KestrumSheet& sheet);

    // Algorithm list, resource key sizes and country codes.
    void OnInitDialog() override;
    // Fields from the sheet's CVCA record, key size list refilled for its family.
    void OnSetActive() override;
    bool DoDataExchange(DataExchange& dx) override;
    // Keeps the edited fields as the page's draft (saved).
    bool OnApply() override;

    // Selection change in the algorithm list (1004).
    void OnAlgorithmChanged();
    // The operator chose another terminal type: the boxes show its rights, all granted.
    void OnTerminalTypeChanged();
    // "Generate...": key pair and self-signed certificate, then commit.
    bool OnGenerate();
    // "Import CVCA certificate...": holder, rights, dates, algorithm and key size of a
    // certificate file, then commit. Failures end it silently.
    bool OnImportCertificate();
    // "Import...": a readable private key file becomes the CVCA key, then commit.
    bool OnImportPrivateKey();

private:
    // Fills the key size list with the sizes that can sign with the algorithm unless it
    // already shows them; a key size text that is not in the new list becomes the
    // algorithm's default.
    void RefillKeySizes(SignatureAlgorithm algorithm, bool force);
    // Algorithm index and key size text of an imported certificate's public key; a curve
    // outside the catalogue is added to the key size list.
    void TakeOverKey(const CCVCert& certificate);
    // The fields become the sheet's CVCA.
    void Commit();
    // The current trust point's key and certificate files are protected from the outputs of
    // a new trust point's transaction, so that reusing its name cannot write over its key.
    void ProtectCurrentFiles(FileTransaction& transaction);
    // The fields a draft keeps.
    DraftFields EditedFields();

    AlgorithmIndex m_algorithm{1};
    std::string m_keySize;
    std::string m_country;
    std::string m_mnemonic;
    std::uint32_t m_serial = 0;
    std::uint8_t m_serialDigits = 0;
    // Where new keys go: a token label or PKCS#11 URI; empty: key files.
    std::string m_keyToken;
    std::int64_t m_effectiveDate = 0;
    std::int64_t m_expiryDate = 0;
    std::string m_privateKeyFile;
    // The current trust point's holder reference as issued or imported.
    std::string m_holderReference;
    // Its certificate file; empty when not known.
    std::string m_certificateFile;
    // The terminal type the rights boxes show, its text in the type list, and the rights.
    TerminalType m_type = TerminalType::InspectionSystem;
    std::string m_typeName;
    RightBits m_rights = 0;
    SignatureAlgorithm m_keySizesShown = SignatureAlgorithm::EcdsaSha224;
};
