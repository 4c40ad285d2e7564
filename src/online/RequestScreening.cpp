/*
 * Decides whether a certificate request may go on to issuing, and hands back a refusal as a value
 * with its code and reason. ScreenRequest first checks the request's key, then its inner
 * signature, and only then takes one of two ways: Renewal for a request with an outer signature,
 * the approval or the policy for one without. Renewal looks the signer up in the register and
 * returns its certificate and rights with the verdict. The request is changed on the way, as a
 * bare public point gets the hierarchy's curve before its signature is verified.
 */
#include "online/RequestScreening.h"

#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/rules/HierarchyCurve.h"
#include "issuing/rules/HolderReference.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "issuing/rules/RequestChecks.h"

namespace {

// The code must not be empty, since an empty refusal means acceptance. A refusal carries no
// certificate and no rights, and waits keeps its default of false.
RequestVerdict Refused(const char* code, std::string reason)
{
    return {code, std::move(reason), std::nullopt, 0};
}

// The holder's country and mnemonic: a renewal keeps them.
std::string HolderName(const std::string& reference)
{
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    std::uint8_t digits = 0;
    SplitHolderReference(reference, country, mnemonic, serial, digits);
    return country + mnemonic;
}

// Country DE and mnemonic TESTIS make the name DETESTIS, of which substr(2) leaves TESTIS.
std::string Mnemonic(const std::string& reference)
{
    return HolderName(reference).substr(2);
}

// Whether certificate holds the bytes' certificate now.
bool Decodes(CCVCert& certificate, const std::string& bytes)
{
    try {
        certificate.Decode(ByteString(bytes));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The certificate this folder issued last to the holder (country and mnemonic) for the
// service's role: the holder's current one.
std::optional<IssuedCertificate> CurrentCertificate(const ScreeningContext& context, const std::string& holder)
{
    // The name is compared first, so that only this holder's certificates are decoded for their
    // role.
    return context.entries.LastIssued([&](const IssuedCertificate& row) {
        return HolderName(row.chr) == holder && IssuedByService(context.service, row);
    });
}

RequestVerdict Renewal(CCVReqCert& request, const ScreeningContext& context,
                       const std::optional<DomainParameters>& domain)
{
    const std::string outerCar = request.GetOuterCAR();
    // Only the part after country and mnemonic may differ between the signer and the new holder
    // reference.
    if (HolderName(outerCar) != HolderName(request.GetCHR()))
        return Refused("failure_request_not_accepted", "a renewal of " + outerCar + " may not change the holder to " +
                                                           request.GetCHR());
    const std::optional<IssuedCertificate> current = CurrentCertificate(context, HolderName(outerCar));
    // An older certificate of the same holder is not enough: once DETESTIS00002 is issued, a
    // request signed with DETESTIS00001 is refused, and the reason names 00002.
    if (!current || current->chr != outerCar)
        return Refused("failure_outer_signature",
                       "the outer signature's CAR " + outerCar + " is not the current certificate this service issued" +
                           (current ? " to the holder (that is " + current->chr + ")" : ""));
    // Both ends count as valid: a request at the very moment of expiry still passes.
    if (context.now < current->effective || context.now > current->expiry)
        return Refused("failure_expired", "the certificate " + outerCar + " is not valid now");
    NullStream trace;
    CCVCert signer(trace);
    if (!Decodes(signer, current->bytes))
        return Refused("failure_internal_error", "the register's certificate " + outerCar + " cannot be read");
    // A certificate may hold only the public point; the curve has to be set before VerifyOuter
    // uses the key.
    if (domain && signer.PublicKey().IsPointOnly())
        signer.PublicKey().SetDomainParameters(*domain);
    if (!request.VerifyOuter(signer))
        return Refused("failure_outer_signature", "the outer signature does not verify with " + outerCar);
    return {"", "renewal of " + outerCar, current, signer.HolderAuth().GetRights()};
}

} // namespace

bool IssuedByService(ServiceKind service, const IssuedCertificate& certificate)
{
    NullStream trace;
    CCVCert decoded(trace);
    // A certificate that cannot be decoded counts as not issued by the service, so one unreadable
    // row does not end a search of the register.
    if (!Decodes(decoded, certificate.bytes))
        return false;
    const std::uint8_t role = decoded.HolderAuth().GetRole();
    return service == ServiceKind::DV ? role == RoleInspectionSystem : role == RoleDomesticDV || role == RoleForeignDV;
}

Fault FileNameFault(const std::string& reference)
{
    if (const Fault fault = HolderReferenceFault(reference))
        return fault;
    if (reference.empty() || reference.find_first_of("/\\") != std::string::npos)
        return Fault("the holder reference \"" + reference + "\" cannot name a file of the folder");
    return {};
}

RequestVerdict ScreenRequest(CCVReqCert& request, const ScreeningContext& context)
{
    const std::string chr = request.GetCHR();
    if (const Fault fault = FileNameFault(chr))
        return Refused("failure_syntax", fault.Reason());
    const SignatureAlgorithm trustPointAlgorithm = AlgorithmFromIndex(context.state.CVCA.Algorithm);
    std::optional<DomainParameters> domain;
    // The curve is looked up only when both keys are ECDSA; otherwise domain stays empty and the
    // steps that set a curve are skipped.
    if (IsEcdsaAlgorithm(request.PublicKey().GetAlgorithm()) && IsEcdsaAlgorithm(trustPointAlgorithm))
        domain = HierarchyCurve(context.state.CVCA.KeySize, context.state.CVCA.CertificateFile);
    if (IsEcdsaAlgorithm(request.PublicKey().GetAlgorithm()) != IsEcdsaAlgorithm(trustPointAlgorithm))
        return Refused("failure_domain_parameters", "the request's key is not of the trust point's algorithm");
    if (const Fault fault = RequestKeyFault(request.PublicKey(), trustPointAlgorithm, domain))
        return Refused("failure_domain_parameters", fault.Reason());
    if (domain && request.PublicKey().IsPointOnly())
        request.PublicKey().SetDomainParameters(*domain);
    // The request is verified with itself because the inner signature is made with the key it asks
    // to have certified.
    if (!request.Verify(request))
        return Refused("failure_inner_signature", "the inner signature does not verify");

    RequestVerdict verdict;
    // The outer signature decides first: a renewal goes through all of Renewal's checks even when
    // an operator approved the request.
    if (!request.GetOuterCAR().empty()) {
        verdict = Renewal(request, context, domain);
        if (!verdict.refusal.empty())
            return verdict;
    } else if (context.approved) {
        verdict.reason = "initial request approved by an operator";
    } else if (context.policy.AllowsInitial(context.service, context.client, Mnemonic(chr))) {
        verdict.reason = "initial request allowed for " + context.client.Text();
    } else if (context.policy.WaitsForOperator(context.service, context.client, Mnemonic(chr))) {
        verdict.reason = "initial request of " + context.client.Text() + " waits for an operator";
        // A waiting request has an empty refusal too, so a caller must look at waits before
        // issuing. It still passes through the holder checks below and can be refused there.
        verdict.waits = true;
    } else {
        return Refused("failure_request_not_accepted",
                       "the policy allows " + context.client.Text() + " no initial request for " + chr);
    }
    const std::vector<std::string> issuers{CvcaHolderReference(context.state.CVCA),
                                           DvHolderReference(context.state.DV)};
    if (const Fault fault = HolderTakenFault(chr, issuers))
        return Refused("failure_request_not_accepted", fault.Reason());
    // This holds for renewals as well: the holder of DETESTIS00001 has to ask for a reference not
    // yet in the register, such as DETESTIS00002.
    if (!CertificatesOf(context.entries, chr).empty())
        return Refused("failure_request_not_accepted", "the holder reference " + chr + " was issued before");
    return verdict;
}
