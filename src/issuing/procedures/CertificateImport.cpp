/*
 * Takes a certificate file into a page's fields. RunCertificateImport only adds the file choice;
 * ImportCertificateFile reads the bytes, decodes them, applies the holder reference rules and the
 * caller's admit, fills the fields and hands over to pageSteps. The first failure shows its
 * message and returns false, so the fields are touched only after both checks have passed.
 */
#include "issuing/procedures/CertificateImport.h"

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "errors/FailureText.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "issuing/display/StringTable.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/rules/FileContent.h"
#include "issuing/rules/HolderReference.h"
#include "issuing/rules/HolderReferenceRules.h"

bool RunCertificateImport(Platform& platform, IssueKind kind, const HolderFields& fields,
                          const std::function<Fault(CCVCert&)>& admit,
                          const std::function<void(const CCVCert&, const std::string& file)>& pageSteps)
{
    const std::optional<std::string> path = platform.ChooseFile(CertificateImportDialog(kind));
    return path && ImportCertificateFile(platform, *path, fields, admit, pageSteps);
}

bool ImportCertificateFile(Platform& platform, const std::string& path, const HolderFields& fields,
                           const std::function<Fault(CCVCert&)>& admit,
                           const std::function<void(const CCVCert&, const std::string& file)>& pageSteps)
{
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(path, FileLimit::Certificate, bytes)) {
        platform.ShowStringFailure(IDS_CANNOT_LOAD_FILE, unread.Reason());
        return false;
    }
    // The callbacks run inside the try as well, so an exception from admit or pageSteps ends as a
    // message and false.
    try {
        NullStream trace;
        CCVCert certificate(trace);
        if (const Fault fault = CertificateFileFault(path, bytes, certificate)) {
            platform.ShowError(fault.Reason());
            return false;
        }
        // Both faults are computed while the list is built, so admit runs even when the holder
        // reference is refused. The holder reference's reason comes first and is the one shown
        // when both fail.
        for (const Fault& fault : {HolderReferenceFault(certificate.GetCHR()), admit(certificate)}) {
            if (fault) {
                platform.ShowError(Sentence(fault.Reason()));
                return false;
            }
        }
        // The members of fields are references: these writes reach the caller's own variables, and
        // pageSteps finds them filled.
        SplitHolderReference(certificate.GetCHR(), fields.country, fields.mnemonic, fields.serial,
                             fields.serialDigits);
        fields.rights = certificate.HolderAuth().GetRights();
        fields.effective = certificate.EffectiveDate().GetDate();
        fields.expiry = certificate.ExpirationDate().GetDate();
        pageSteps(certificate, path);
        return true;
    } catch (const std::exception& failure) {
        platform.ShowError(FailureText(failure));
        return false;
    }
}
