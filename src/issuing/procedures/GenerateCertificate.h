#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "config/Register.h"
#include "issuing/frontend/Platform.h"
#include "issuing/procedures/Issued.h"
#include "issuing/procedures/Outcome.h"
#include "issuing/procedures/TerminalExtensions.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

class FileTransaction;
class RandomGenerator;

// A certificate with a new key pair (CVCA, link, DV, IS). The page has read its controls;
// the order carries algorithm codes, converted from the page's list selections. Texts are
// UTF-8.
struct GenerateOrder {
    IssueKind kind = IssueKind::CVCA;
    // The subject: holder reference parts, validity and holder authorization.
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    std::uint8_t serialDigits = 0; // the serial's written length; 0: as its value needs
    Validity validity;
    std::uint8_t role = 0;
    TerminalType type = TerminalType::InspectionSystem;
    RightBits rights = 0;
    // The new key: algorithm and key size text (curve name or RSA size). A curve outside the
    // catalogue is that of the trust point's certificate.
    SignatureAlgorithm keyAlgorithm = SignatureAlgorithm::None;
    std::string keySize;
    std::string trustPointCertificateFile;
    bool withDomainParameters = false;
    // The issuer (not used for the self-signed CVCA certificate): its holder reference,
    // validity, algorithm, private key file and certificate file (empty: not known).
    std::string car;
    Validity issuerValidity;
    SignatureAlgorithm issuerAlgorithm = SignatureAlgorithm::None;
    std::string issuerPrivateKeyFile;
    std::string issuerCertificateFile;
    // Where the new key goes: a token label or PKCS#11 URI (KeyStore::NewKeyUri); empty:
    // key files. The module reaches the tokens of new and issuer keys.
    std::string newKeyToken;
    std::string pkcs11Module;
    // A terminal certificate's description and sector: the description is written beside
    // the certificate, and both are referred to by their hashes in its extensions.
    TerminalExtensionsOrder extensions;
    // The register: a holder reference it holds as issued is issued again only when the
    // operator answers Yes to the question naming where and when. None: not asked.
    const Register* issued = nullptr;
};
// The issuer's certificate is read once, first. Precondition (message 140), date rules,
// holder reference rules, the rights within the issuer's, the issuer's key against its
// certificate, the question when the holder reference was issued before (No declines),
// issue save dialog, overwrite question, key pair, certificate, signature, the new
// certificate against its issuer's; then commit runs with what was issued. Any failure
// after the checks shows the kind's failure message with its reason; nothing is written.
// The new files are staged in transaction; after commit (which stages the settings) they
// are all written together, and on a failure none is. A new key on a token stages no
// private key file: the committed private key is its URI.
Outcome RunGenerate(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                    const GenerateOrder& order, const std::function<void(const Issued&)>& commit);
