/*
 * Follows a trust point back through its link certificates and words the questions asked before a
 * hierarchy changes its root. TrustPointLine gives the references against which a DV's issuer can
 * be compared, and the two question functions only build text. Nothing here changes the issuing
 * state.
 */
#include "issuing/rules/TrustPointChange.h"

#include <algorithm>

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/rules/IssuerCertificate.h"
#include "text/DisplayLanguage.h"

namespace {

// A line longer than this is no line of rollovers but a loop of certificates.
constexpr std::size_t MaxLineLength = 1000;

} // namespace

std::vector<std::string> TrustPointLine(const std::string& trustPointCertificateFile,
                                        const std::function<std::string(const std::string& chr)>& certificateFileOf)
{
    std::vector<std::string> line;
    std::string file = trustPointCertificateFile;
    // An empty file name ends the walk: there was no trust point file, the last certificate was
    // self-signed, or certificateFileOf knew no file.
    while (!file.empty() && line.size() < MaxLineLength) {
        NullStream trace;
        CCVCert certificate(trace);
        // The fault check comes first because the holder reference is read only from a certificate
        // that passed it. A reference already in the line means the certificates form a loop, and
        // the line found so far is kept.
        if (IssuerCertificateFault(file, certificate) ||
            std::find(line.begin(), line.end(), certificate.GetCHR()) != line.end())
            break;
        line.push_back(certificate.GetCHR());
        // If C is a link certificate issued by B, and B is self-signed, the line is C, B: B's CAR
        // equals its CHR, which empties file.
        file = certificate.GetCAR() == certificate.GetCHR() ? std::string() : certificateFileOf(certificate.GetCAR());
    }
    return line;
}

std::optional<std::string> TrustPointReplacementQuestion(const IssuingState& state)
{
    if (!HasTrustPoint(state.CVCA))
        return std::nullopt;
    const std::string current = EscapeText(CvcaHolderReference(state.CVCA));
    std::string text = TranslateFilled("The current trust point is %1.", {current}) + "\r\n" +
                       TranslateFilled("A new trust point takes its place at once and does not continue it: DV certificates are then issued under the new one, and %1 signs nothing more here. To give %1 a new key, make a link certificate instead.",
                                       {current});
    // In this sentence %1 is the DV and %2 the trust point, while in the text above %1 is the
    // trust point.
    if (HasDv(state.DV))
        text += "\r\n" + TranslateFilled("The current DV %1 stays: the terminal page goes on issuing under it, and so under %2, until a DV certificate of the new trust point is issued or imported.",
                                         {EscapeText(DvHolderReference(state.DV)), current});
    return text + "\r\n\r\n" + Translate("Make a new trust point in place of the current one?");
}

std::string TrustPointChangeQuestion(const std::string& dvHolder, const std::string& dvIssuer,
                                     const std::string& trustPoint)
{
    const std::string holder = EscapeText(dvHolder);
    const std::string issuer = EscapeText(dvIssuer);
    // Without a trust point the sentence has no third value, so it needs a text of its own.
    const std::string origin =
        trustPoint.empty()
            ? TranslateFilled("The DV certificate %1 was issued by %2, and there is no trust point here to check it with.",
                              {holder, issuer})
            : TranslateFilled("The DV certificate %1 was issued by %2, which is neither the current trust point %3 nor one that %3 continues.",
                              {holder, issuer, EscapeText(trustPoint)});
    return origin + "\r\n" +
           TranslateFilled("Taken over, %1 becomes the current DV: the terminal page will issue certificates under a DV of another root, which documents that trust this hierarchy's root do not accept.",
                           {holder}) +
           "\r\n\r\n" + Translate("Take over the DV certificate of another root?");
}
