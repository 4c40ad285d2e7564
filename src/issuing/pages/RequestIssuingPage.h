#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "errors/Fault.h"
#include "issuing/pages/CertificatePage.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/procedures/Issued.h"
#include "issuing/procedures/Outcome.h"
#include "issuing/procedures/TerminalExtensions.h"
#include "keys/Catalogue.h"

class CCVCert;

// What the DV and IS pages share: the issuer shown read-only, the parameters of the next
// holder, and the buttons that issue a certificate, a request or a certificate from a
// received request, and import a certificate. The two pages say where they differ: the
// issuer, the holder role, the previous key of a request and how an operation concludes
// (the DV commit or the IS advance).
class RequestIssuingPage : public CertificatePage {
public:
    // A new key pair and its certificate, signed by the issuer's private key.
    bool OnGenerateCertificate();
    // A new key pair and its request, authenticated with the previous key when there is one.
    bool OnGenerateRequest();
    // A certificate for a received request once its signatures have been checked.
    bool OnCertificateFromRequest();
    // Holder, rights and dates of a certificate file.
    bool OnImportCertificate();
    // The same for the file given, without the open dialog: the certificate a service sent.
    bool OnImportCertificateFile(const std::string& file);

    // The controls the DV and IS pages share, in the order of their binding table.
    bool DoDataExchange(DataExchange& dx) override;

protected:
    // kind: DV or IS; previousCertificateTitle: the title of the dialog that asks for the
    // certificate of a request's outer signature.
    RequestIssuingPage(KestrumSheet& sheet, int dialogId, std::string caption, IssueKind kind,
                       std::string previousCertificateTitle);

    // The issuer's validity and private key file: the trust point's or the current DV's.
    virtual Validity IssuerValidity() const = 0;
    virtual const std::string& IssuerPrivateKeyFile() const = 0;
    // The issuer's certificate file; empty when not known.
    virtual const std::string& IssuerCertificateFile() const = 0;
    // The issuer's holder reference as the settings hold it.
    virtual std::string IssuerHolderReference() const = 0;
    // The role byte of the certificates the page issues.
    virtual std::uint8_t HolderRole() const = 0;
    // The holder reference of the issuer the page's requests expect to sign them; empty
    // when there is none yet.
    virtual std::string ExpectedIssuerReference() const = 0;
    // The holder's previous private key that authenticates a request; empty: none.
    virtual std::string PreviousPrivateKeyFile() const = 0;
    // The holder reference of that previous key's certificate, the request's outer CAR.
    virtual std::string PreviousHolderReference() const = 0;
    // Where every successful operation ends: the DV commit or the IS advance.
    virtual void Conclude() = 0;
    // The extensions of the certificates the page issues; none by default.
    virtual TerminalExtensionsOrder Extensions() const;
    // The page's own step of a certificate import, before Conclude.
    virtual void TakeOverImported(const CCVCert& certificate);
    // The request the running operation wrote, as it was issued.
    void RecordRequestWritten(const Issued& request);

    // The certificate file of the issuer that car names: the issuer's of the settings when
    // car is its holder reference, else the latest of that holder in the register; empty
    // when neither knows it.
    std::string IssuerFileNamedBy(const std::string& car) const;
    // The algorithm of the trust point, which every key the page makes follows.
    SignatureAlgorithm TrustPointAlgorithm() const;
    // The read-only fields: the trust point's algorithm and key size (every key the page
    // makes follows them), the issuer's dates, holder reference and key file name. An
    // issuer that does not exist yet shows missingNote in place of its holder reference
    // and nothing else.
    void ShowIssuer(const Validity& issuer, const std::string& car, const std::string& issuerPrivateKeyFile,
                    const char* missingNote);
    // Writes the fields back unless the operation stopped before writing anything; true
    // when it completed.
    bool Finish(Outcome outcome);

    std::string m_trustPointAlgorithm;
    std::string m_trustPointKeySize;
    std::string m_issuerEffective;
    std::string m_issuerExpiry;
    // The hierarchy's terminal type and the rights of the next holder.
    TerminalType m_type = TerminalType::InspectionSystem;
    RightBits m_rights = 0;
    std::string m_car;
    std::string m_issuerKeyFileName;
    std::string m_country;
    std::string m_mnemonic;
    std::uint32_t m_serial = 0;
    std::uint8_t m_serialDigits = 0;
    // Where new keys go: a token label or PKCS#11 URI; empty: key files.
    std::string m_keyToken;
    std::int64_t m_effectiveDate = 0;
    std::int64_t m_expiryDate = 0;
    // Requests in the full form (the expected issuer's CAR, an EC key's domain parameters,
    // as peers check them); false: the older form without both.
    bool m_requestFullForm = true;
    // The private key file of the last holder key generated or imported.
    std::string m_holderKeyFile;
    // The holder reference of the last certificate or request issued or imported, and the
    // certificate's file (empty after a request).
    std::string m_holderReference;
    std::string m_holderCertificateFile;

private:
    // The import of the file given, or of the one the operator chooses when none is.
    bool ImportCertificate(const std::optional<std::string>& file);
    // Why an imported DV certificate is not taken over: it does not chain to the current
    // trust point (its CAR is none of TrustPointLine's) and the operator, asked whether the
    // hierarchy takes a DV of another root, answered No. Nothing when it chains or on Yes.
    Fault OtherRootRefusal(const CCVCert& certificate);

    IssueKind m_kind;
    std::string m_previousCertificateTitle;
};
