#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The two web services of TR-03129: the DV's for terminals and the CVCA's for DVs. Both
// speak SOAP 1.1, RPC style with literal parts, and share the basic types of "uri:eacBT/1.1".
enum class ServiceKind { DV, CVCA };

struct ServiceNames {
    ServiceKind kind;
    const char* path;      // where the service is served: "/dv", "/cvca"
    const char* ns;        // the namespace of its operations
    const char* title;     // "DV service"
};
const ServiceNames& NamesOf(ServiceKind kind);
std::optional<ServiceKind> ServiceAtPath(const std::string& path);

namespace SoapNamespace {
constexpr const char* Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* BasicTypes = "uri:eacBT/1.1";
} // namespace SoapNamespace

// One call of an operation, as the parts arrived. Optional wrappers whose inner element is
// absent are empty.
struct SoapCall {
    std::string operation; // "RequestCertificate", "GetCACertificates"
    bool callbackPossible = false;
    std::string messageId;
    std::string responseUrl;
    std::string certificateRequest; // the DER bytes of certReq
};

// A call that is no message of the service: answered with a SOAP fault.
class SoapFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A message of the service whose parts are wrong: answered with failure_syntax.
class SoapSyntaxFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The call of an operation of the service in the envelope text. Any prefixes; white space
// around base64 is passed over. Throws SoapFault when the text is no SOAP envelope whose
// body holds one operation of the service, SoapSyntaxFailure when its parts are wrong.
SoapCall ParseSoapCall(ServiceKind service, const std::string& envelope);

// The response envelope of an operation: its Result with the return code and, when
// certificates is not empty, the certificate sequence.
std::string SoapResult(ServiceKind service, const std::string& operation, const std::string& returnCode,
                       const std::vector<std::string>& certificates);
// What a service answered: the return code of the operation's Result and the certificates
// of its sequence.
struct SoapAnswer {
    std::string returnCode;
    std::vector<std::string> certificates;
};

// The envelope of a call, as a client sends it.
std::string SoapCallEnvelope(ServiceKind service, const SoapCall& call);
// The answer in a response envelope of the operation; throws SoapFault when the text is a
// SOAP fault (with its text) or no response of the operation.
SoapAnswer ParseSoapAnswer(ServiceKind service, const std::string& operation, const std::string& envelope);

// The certificates a service sends later to a requester's response URL (SendCertificates):
// the message identifier of the request, ok_cert_available or the failure code, and the
// certificates.
struct SentCertificates {
    std::string messageId;
    std::string statusInfo;
    std::vector<std::string> certificates;
};
// The call of SendCertificates in the namespace of the service that sends it. Throws
// SoapFault when the text is no such call, SoapSyntaxFailure when its parts are wrong (a
// statusInfo outside the codes of TR-03129, bad base64).
SentCertificates ParseSendCertificates(ServiceKind service, const std::string& envelope);
std::string SendCertificatesEnvelope(ServiceKind service, const SentCertificates& sent);

// A SOAP fault by the client ("soap:Client") or the server ("soap:Server").
std::string SoapFaultEnvelope(bool clientFault, const std::string& reason);
