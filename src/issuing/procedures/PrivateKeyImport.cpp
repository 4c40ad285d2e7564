/*
 * Lets the operator choose a private key and returns its storable reference only when it passes
 * two checks: the key must fit this role's certificate, and must fit none of the other roles'
 * certificates. Both use the same KeyStore, so a token's PIN is not asked again for the second. A
 * refusal is shown here, and the caller then gets the same empty result as after a cancel.
 */
#include "issuing/procedures/PrivateKeyImport.h"

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "issuing/display/DisplayText.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/rules/IssuerCertificate.h"
#include "text/DisplayLanguage.h"

namespace {

// Why the key may not be taken: it is the key of one of the certificates of other roles.
std::optional<std::string> OtherRoleKeyFault(KeyStore& store, const std::string& reference, SignatureAlgorithm algorithm,
                                             const std::vector<std::string>& otherRoleCertificateFiles)
{
    for (const std::string& file : otherRoleCertificateFiles) {
        NullStream trace;
        CCVCert certificate(trace);
        // The sense is reversed here: a fault from OwnershipFault means the key does not fit this
        // certificate, which is the good case. The order matters, because the certificate has to
        // be read by IssuerCertificateFault before the key is compared with it; an empty path or
        // an unusable certificate is passed over.
        if (file.empty() || IssuerCertificateFault(file, certificate) || store.OwnershipFault(reference, algorithm, certificate))
            continue;
        return TranslateFilled("the key %1 belongs to the %2 certificate %3, not to this role",
                               {KeyStore::KeyName(reference),
                                ShownRoleName(certificate.HolderAuth().GetRole(), certificate.HolderAuth().GetTerminalType()),
                                EscapeText(certificate.GetCHR())});
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> RunPrivateKeyImport(Platform& platform, IssueKind kind, const std::string& certificateFile,
                                               SignatureAlgorithm algorithm, const std::string& pkcs11Module,
                                               const std::vector<std::string>& otherRoleCertificateFiles)
{
    std::optional<std::string> path = platform.ChooseFile(PrivateKeyOpenDialog(kind));
    if (!path)
        return std::nullopt;
    KeyStore store(platform, pkcs11Module);
    std::optional<std::string> fault = store.OwnershipFault(*path, algorithm, certificateFile);
    if (!fault)
        fault = OtherRoleKeyFault(store, *path, algorithm, otherRoleCertificateFiles);
    if (fault) {
        platform.ShowError(Sentence(*fault));
        return std::nullopt;
    }
    return KeyStore::StoredReference(*path);
}
