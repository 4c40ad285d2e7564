/*
 * Reads and writes the SOAP envelopes of the two services, for the side that calls and the side
 * that answers. Reading goes from the outside in: the envelope, its body, the single operation,
 * then the parts. On the service's side a failure before the parts is a SoapFault and a wrong part
 * a SoapSyntaxFailure, while ParseSoapAnswer turns its failures into SoapFault alone. Writing
 * joins strings: each writer builds its parts and ServiceEnvelope puts them into the service's
 * namespace. The functions keep no state; they share the constant tables of services, operations
 * and status codes.
 */
#include "online/SoapMessage.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "online/Base64.h"
#include "online/XmlDocument.h"

namespace {

// Every ServiceKind needs a row here, because NamesOf dereferences what it finds without comparing
// it with the end.
const ServiceNames Services[] = {
    {ServiceKind::DV, "/dv", "uri:EAC-PKI-DV-Protocol/1.1", "DV service"},
    {ServiceKind::CVCA, "/cvca", "uri:EAC-PKI-CVCA-Protocol/1.1", "CVCA service"},
};

// The operations a service serves and whether they carry a certificate request.
struct OperationParts {
    const char* name;
    bool certificateRequest;
};
// ParseSoapCall takes these operations and no others. SendCertificates is absent because it has a
// reader of its own, ParseSendCertificates.
const OperationParts Operations[] = {
    {"RequestCertificate", true},
    {"GetCACertificates", false},
};

// The statusInfo values of SendCertificates.
const char* const StatusCodes[] = {
    "ok_cert_available", "failure_inner_signature", "failure_outer_signature", "failure_expired",
    "failure_domain_parameters", "failure_request_not_accepted", "failure_syntax",
    "failure_synchronous_processing_not_possible", "failure_internal_error", "failure_foreignCAR_unknown",
    "failure_not_forwarded", "failure_request_not_accepted_foreign",
};

// The longest message identifier and response URL taken.
constexpr std::size_t MaxMessageId = 128;
constexpr std::size_t MaxResponseUrl = 2048;

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of white space alone ends here; substr would throw if it were given npos as its start.
    if (first == std::string::npos)
        return {};
    // For a space, "ab" and a line feed, the first kept index is 1 and the last is 2, so 2 - 1 + 1
    // = 2 characters remain.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Visible ASCII only: a message identifier or URL goes into the log and the register.
void RequireVisible(const std::string& text, std::size_t max, const char* part)
{
    if (text.size() > max)
        throw SoapSyntaxFailure(std::string(part) + " is longer than " + std::to_string(max) + " characters");
    // The space (32) and DEL (127) are both outside the range, and so is every byte of a
    // multi-byte UTF-8 character, whether char is signed or not. Line breaks fail too, so a value
    // cannot split a log line. Empty text passes, which Wrapped needs for absent values.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; }))
        throw SoapSyntaxFailure(std::string(part) + " holds characters other than visible ASCII");
}

// Fetches a part the call must have. Parts carry no namespace, hence the empty one. A part that is
// present but empty is returned like any other, so the caller judges its content.
const XmlDocument::Element Part(const XmlDocument::Element& call, const char* name)
{
    const std::optional<XmlDocument::Element> part = call.Child("", name);
    if (!part)
        throw SoapSyntaxFailure(std::string("the part ") + name + " is missing");
    return *part;
}

// The inner element of an optional wrapper; empty when it is absent.
std::string Wrapped(const XmlDocument::Element& call, const char* part, const char* inner, std::size_t max)
{
    const std::optional<XmlDocument::Element> wrapper = call.Child("", part);
    if (!wrapper)
        return {};
    // The wrapper has no namespace but its inner element is one of the basic types. A missing
    // wrapper, a missing inner element and a blank one all give the same empty string, so callers
    // cannot tell them apart.
    const std::optional<XmlDocument::Element> value = wrapper->Child(SoapNamespace::BasicTypes, inner);
    const std::string text = value ? Trimmed(value->Text()) : std::string();
    RequireVisible(text, max, part);
    return text;
}

// The indicator is mandatory and compared exactly, upper and lower case included, once the white
// space around it is gone. Anything else is a syntax failure and not taken as "not possible".
bool CallbackPossible(const XmlDocument::Element& call)
{
    const std::string indicator = Trimmed(Part(call, "callbackIndicator").Text());
    if (indicator == "callback_possible")
        return true;
    if (indicator == "callback_not_possible")
        return false;
    throw SoapSyntaxFailure("callbackIndicator is neither callback_possible nor callback_not_possible");
}

// A call's envelope as read; a document the reader refuses is a SOAP fault.
std::unique_ptr<XmlDocument> ReceivedEnvelope(const std::string& envelope)
{
    try {
        return std::make_unique<XmlDocument>(envelope);
    } catch (const XmlRefusal& refusal) {
        // The refusal's own text becomes the reason of the fault. Refusals that come later, while
        // ParseSoapCall or ParseSendCertificates reads the parts, become syntax failures instead.
        throw SoapFault(refusal.what());
    }
}

// Checks the frame of a message and returns its operation. The operation's name is left to the
// callers, since ParseSoapCall and ParseSendCertificates accept different ones.
XmlDocument::Element OperationElement(ServiceKind service, const XmlDocument& document)
{
    const XmlDocument::Element envelope = document.Root();
    if (envelope.Namespace() != SoapNamespace::Envelope || envelope.Name() != "Envelope")
        throw SoapFault("the message is no SOAP 1.1 envelope");
    const std::optional<XmlDocument::Element> body = envelope.Child(SoapNamespace::Envelope, "Body");
    if (!body)
        throw SoapFault("the envelope has no body");
    const std::vector<XmlDocument::Element> calls = body->Children();
    // An empty body is refused as well as one with two operations, so front() below has an element
    // to return.
    if (calls.size() != 1)
        throw SoapFault("the body holds no single operation");
    // The namespace ties the call to the service it was sent to: a call in the CVCA namespace is a
    // fault at the DV service, even if both know an operation of that name.
    if (calls.front().Namespace() != NamesOf(service).ns)
        throw SoapFault("the operation is not one of the " + std::string(NamesOf(service).title));
    return calls.front();
}

// Makes text fit for the content of an element. Quotes stay as they are, so the result does not
// suit an attribute value. One pass over the input keeps the ampersands written here from being
// escaped again.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A SOAP 1.1 envelope whose body holds body; namespaces: further declarations.
std::string EnvelopeAround(const std::string& namespaces, const std::string& body)
{
    // The namespaces follow directly on a closing quote, so a text that is not empty must begin
    // with a space. The body goes in as it is; whoever builds it must have escaped its values. No
    // default namespace is declared, which leaves elements without a prefix in none, as the
    // readers expect of the parts.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soap:Envelope xmlns:soap=\"") +
           SoapNamespace::Envelope + "\"" + namespaces + "><soap:Body>" + body + "</soap:Body></soap:Envelope>\n";
}

// The envelope of an element of the service's namespace holding parts.
std::string ServiceEnvelope(ServiceKind service, const std::string& element, const std::string& parts)
{
    // Declares the prefix bt that the writers use in their parts; renaming it here means renaming
    // it in each of them.
    return EnvelopeAround(std::string(" xmlns:bt=\"") + SoapNamespace::BasicTypes + "\" xmlns:svc=\"" +
                              NamesOf(service).ns + "\"",
                          "<svc:" + element + ">" + parts + "</svc:" + element + ">");
}

} // namespace

const ServiceNames& NamesOf(ServiceKind kind)
{
    return *std::find_if(std::begin(Services), std::end(Services),
                         [kind](const ServiceNames& names) { return names.kind == kind; });
}

// The path must match exactly: "/dv/" or "/dv?wsdl" names no service.
std::optional<ServiceKind> ServiceAtPath(const std::string& path)
{
    const auto found = std::find_if(std::begin(Services), std::end(Services),
                                    [&path](const ServiceNames& names) { return path == names.path; });
    return found == std::end(Services) ? std::nullopt : std::optional<ServiceKind>(found->kind);
}

SoapCall ParseSoapCall(ServiceKind service, const std::string& envelope)
{
    const std::unique_ptr<XmlDocument> document = ReceivedEnvelope(envelope);
    const XmlDocument::Element call = OperationElement(service, *document);
    const auto operation = std::find_if(std::begin(Operations), std::end(Operations),
                                        [&call](const OperationParts& row) { return call.Name() == row.name; });
    // An unknown operation is a fault and not a syntax failure, because there is no operation
    // whose response could carry a failure code.
    if (operation == std::end(Operations))
        throw SoapFault("the " + std::string(NamesOf(service).title) + " has no operation " + call.Name());
    try {
        SoapCall parsed;
        parsed.operation = operation->name;
        parsed.callbackPossible = CallbackPossible(call);
        parsed.messageId = Wrapped(call, "messageID", "messageID", MaxMessageId);
        parsed.responseUrl = Wrapped(call, "responseURL", "string", MaxResponseUrl);
        if (operation->certificateRequest) {
            // An empty request is refused along with bad base64, since an empty certificateRequest
            // in SoapCall stands for a call without one. For an operation that carries no request,
            // a certReq part is not looked at.
            const std::optional<std::string> bytes = DecodeBase64(Part(call, "certReq").Text());
            if (!bytes || bytes->empty())
                throw SoapSyntaxFailure("certReq is no base64 text of a request");
            parsed.certificateRequest = *bytes;
        }
        return parsed;
    } catch (const XmlRefusal& refusal) {
        throw SoapSyntaxFailure(refusal.what());
    }
}

// The element is named after the operation, so RequestCertificate gives
// RequestCertificateResponse, the name ParseSoapAnswer looks for. The return code is written
// without escaping and must therefore be free of markup characters.
std::string SoapResult(ServiceKind service, const std::string& operation, const std::string& returnCode,
                       const std::vector<std::string>& certificates)
{
    std::string result = "<Result><bt:returnCode>" + returnCode + "</bt:returnCode>";
    if (!certificates.empty()) {
        result += "<bt:certificateSeq>";
        for (const std::string& certificate : certificates)
            result += "<bt:certificate>" + EncodeBase64(certificate) + "</bt:certificate>";
        result += "</bt:certificateSeq>";
    }
    result += "</Result>";
    return ServiceEnvelope(service, operation + "Response", result);
}

// The wrappers messageID and responseURL are written even when their values are empty, then
// without the inner element, which Wrapped reads back as empty. certReq is left out altogether
// when there is no request. The limits on length and characters are checked by the reader, not
// here.
std::string SoapCallEnvelope(ServiceKind service, const SoapCall& call)
{
    std::string parts = std::string("<callbackIndicator>") +
                        (call.callbackPossible ? "callback_possible" : "callback_not_possible") +
                        "</callbackIndicator><messageID>" +
                        (call.messageId.empty() ? "" : "<bt:messageID>" + Escaped(call.messageId) + "</bt:messageID>") +
                        "</messageID><responseURL>" +
                        (call.responseUrl.empty() ? "" : "<bt:string>" + Escaped(call.responseUrl) + "</bt:string>") +
                        "</responseURL>";
    if (!call.certificateRequest.empty())
        parts += "<certReq>" + EncodeBase64(call.certificateRequest) + "</certReq>";
    return ServiceEnvelope(service, call.operation, parts);
}

SoapAnswer ParseSoapAnswer(ServiceKind service, const std::string& operation, const std::string& envelope)
{
    try {
        const XmlDocument document(envelope);
        const XmlDocument::Element root = document.Root();
        const std::optional<XmlDocument::Element> body = root.Child(SoapNamespace::Envelope, "Body");
        if (root.Namespace() != SoapNamespace::Envelope || root.Name() != "Envelope" || !body ||
            body->Children().size() != 1)
            throw SoapFault("the answer is no SOAP envelope with one response");
        const XmlDocument::Element response = body->Children().front();
        // A fault is looked for first because it belongs to the envelope's namespace and would
        // otherwise fail the next test, losing the service's own reason.
        if (response.Namespace() == SoapNamespace::Envelope && response.Name() == "Fault") {
            const std::optional<XmlDocument::Element> text = response.Child("", "faultstring");
            throw SoapFault("the service answered with a fault: " + (text ? text->Text() : std::string()));
        }
        if (response.Namespace() != NamesOf(service).ns || response.Name() != operation + "Response")
            throw SoapFault("the answer is no response of " + operation);
        const std::optional<XmlDocument::Element> result = response.Child("", "Result");
        // Without a Result there is no code either, so the single test below covers both, and
        // result may be dereferenced after it.
        const std::optional<XmlDocument::Element> code =
            result ? result->Child(SoapNamespace::BasicTypes, "returnCode") : std::nullopt;
        if (!code)
            throw SoapFault("the answer has no return code");
        // The code is passed on as received, without comparison with known values. A missing
        // certificate sequence leaves the list empty and is no error.
        SoapAnswer answer{Trimmed(code->Text()), {}};
        if (const std::optional<XmlDocument::Element> sequence = result->Child(SoapNamespace::BasicTypes, "certificateSeq")) {
            for (const XmlDocument::Element& certificate : sequence->Children()) {
                const std::optional<std::string> bytes = DecodeBase64(certificate.Text());
                if (certificate.Namespace() != SoapNamespace::BasicTypes || certificate.Name() != "certificate" || !bytes)
                    throw SoapFault("the answer's certificate sequence holds something else than base64 certificates");
                answer.certificates.push_back(*bytes);
            }
        }
        return answer;
    } catch (const XmlRefusal& refusal) {
        throw SoapFault(std::string("the answer is refused: ") + refusal.what());
    }
}

SentCertificates ParseSendCertificates(ServiceKind service, const std::string& envelope)
{
    const std::unique_ptr<XmlDocument> document = ReceivedEnvelope(envelope);
    const XmlDocument::Element call = OperationElement(service, *document);
    // OperationElement accepts any operation name in the service's namespace, so the name is
    // checked here.
    if (call.Name() != "SendCertificates")
        throw SoapFault("the call is no SendCertificates");
    try {
        SentCertificates sent;
        sent.messageId = Wrapped(call, "messageID", "messageID", MaxMessageId);
        sent.statusInfo = Trimmed(Part(call, "statusInfo").Text());
        if (std::find(std::begin(StatusCodes), std::end(StatusCodes), sent.statusInfo) == std::end(StatusCodes))
            throw SoapSyntaxFailure("statusInfo is no status of TR-03129");
        // The sequence may be missing, and its length is not compared with the status: a caller
        // must not conclude from ok_cert_available that there is a certificate.
        if (const std::optional<XmlDocument::Element> sequence = call.Child("", "certificateSeq")) {
            for (const XmlDocument::Element& certificate : sequence->Children()) {
                const std::optional<std::string> bytes = DecodeBase64(certificate.Text());
                if (certificate.Namespace() != SoapNamespace::BasicTypes || certificate.Name() != "certificate" ||
                    !bytes || bytes->empty())
                    throw SoapSyntaxFailure("certificateSeq holds something else than base64 certificates");
                sent.certificates.push_back(*bytes);
            }
        }
        return sent;
    } catch (const XmlRefusal& refusal) {
        throw SoapSyntaxFailure(refusal.what());
    }
}

// Unlike SoapResult, this writes the certificate sequence even when it is empty. statusInfo goes
// in unescaped and should be one of StatusCodes, or ParseSendCertificates refuses it.
std::string SendCertificatesEnvelope(ServiceKind service, const SentCertificates& sent)
{
    std::string parts = "<messageID>" +
                        (sent.messageId.empty() ? "" : "<bt:messageID>" + Escaped(sent.messageId) + "</bt:messageID>") +
                        "</messageID><statusInfo>" + sent.statusInfo + "</statusInfo><certificateSeq>";
    for (const std::string& certificate : sent.certificates)
        parts += "<bt:certificate>" + EncodeBase64(certificate) + "</bt:certificate>";
    return ServiceEnvelope(service, "SendCertificates", parts + "</certificateSeq>");
}

std::string SoapFaultEnvelope(bool clientFault, const std::string& reason)
{
    // The reason is escaped because it can quote the call, as the unknown operation name in
    // ParseSoapCall does. No further namespaces are needed, since faultcode and faultstring have
    // none.
    return EnvelopeAround("", std::string("<soap:Fault><faultcode>") + (clientFault ? "soap:Client" : "soap:Server") +
                                  "</faultcode><faultstring>" + Escaped(reason) + "</faultstring></soap:Fault>");
}
