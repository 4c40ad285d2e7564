/*
 * Checks the SOAP messages in both directions: calls as a service parses them, answers as a client
 * parses them, and the envelopes written for each. Small helpers build envelopes from fragments,
 * so that a case shows just the part that matters. Bad input is sorted by exception type,
 * SoapFault or SoapSyntaxFailure, and the tables state which one is due. Written envelopes are
 * read back through the parsers, so a writer and its reader must change together. The strict
 * base64 coding that carries the certificates is tested here too.
 */
#include <string>

#include <gtest/gtest.h>

#include "online/Base64.h"
#include "online/SoapMessage.h"
#include "online/XmlDocument.h"

namespace {

// Kept apart from the envelope because a document type has to stand between the XML declaration
// and the root element; cases cut this prefix off with substr(Head.size()) and put their own text
// in between.
const std::string Head = R"(<?xml version="1.0"?>)";

// Declares the prefixes S, d and b once for all fragments, with d bound to the DV service. An
// element without a prefix is in no namespace here, which is how the parts of a call are expected.
std::string Envelope(const std::string& call)
{
    return Head + R"(<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/" xmlns:d="uri:EAC-PKI-DV-Protocol/1.1" xmlns:b="uri:eacBT/1.1"><S:Body>)" +
           call + "</S:Body></S:Envelope>";
}

// The parts are inserted as raw markup without escaping, so a case can pass broken or hostile
// content.
std::string Request(const std::string& parts)
{
    return Envelope("<d:RequestCertificate>" + parts + "</d:RequestCertificate>");
}

// A call without this part is refused, so cases about other parts include it to fail for their own
// reason only.
const std::string Callback = "<callbackIndicator>callback_not_possible</callbackIndicator>";

// The x elements sit inside Envelope, Body and GetCACertificates, so the deepest one is at level
// depth + 3. Passing MaxDepth therefore goes over the limit while the document stays well formed.
std::string Nested(int depth)
{
    std::string open;
    std::string close;
    for (int level = 0; level < depth; ++level) {
        open += "<x>";
        close += "</x>";
    }
    return Envelope("<d:GetCACertificates>" + Callback + open + close + "</d:GetCACertificates>");
}

// Builds a small document whose text would grow tenfold per entity: a is 10 characters, b is ten
// times a, or 100, and so on up to j with 10 to the power of 10. Expanding it would exhaust
// memory, so it has to be refused at the document type.
std::string EntityExpansion()
{
    std::string entities = R"(<!DOCTYPE S:Envelope [<!ENTITY a "aaaaaaaaaa">)";
    for (int level = 1; level < 10; ++level) {
        // At level 1 this is a, and the entity declared is b; the last level, 9, declares j, the
        // one the request refers to.
        const std::string previous(1, static_cast<char>('a' + level - 1));
        entities += "<!ENTITY " + std::string(1, static_cast<char>('a' + level)) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            entities += "&" + previous + ";";
        entities += "\">";
    }
    // The bracket closes the document type opened above. The request loses its own XML
    // declaration, since a second one in mid-document would be an error of a different kind.
    return Head + entities + "]>" + Request(Callback + "<certReq>&j;</certReq>").substr(Head.size());
}

// Fault stands for a SoapFault and SyntaxFailure for a SoapSyntaxFailure; the catch clauses of the
// test compare against it.
enum class Expect { Fault, SyntaxFailure };

struct Hostile {
    const char* name;
    std::string envelope;
    Expect expect;
    // The empty default is found in any text, so a row without a reason checks the exception type
    // alone. The reason is not looked at for syntax failures.
    const char* reason = ""; // a part of the refusal's text
};

} // namespace

// Every hostile message is refused before it reaches the service's work: a fault for what
// is no message of the service, failure_syntax for a message with wrong parts.
TEST(SoapMessage, RefusesHostileMessages)
{
    // Well-formed base64 of four bytes, so a row that uses it can be refused only for its other
    // parts.
    const std::string request = "MIIBAA==";
    // The garbage row gives its length because it contains zero bytes, which would end a plain
    // literal early. The truncated row stops at 120 characters, still inside the Envelope start
    // tag. In the message ID row, &#10; is a legal reference to a line feed, so the XML itself
    // parses and the refusal has to come from the check of the value.
    const Hostile cases[] = {
        {"document type", Head + R"(<!DOCTYPE x [<!ELEMENT x ANY>]>)" + Request(Callback).substr(Head.size()), Expect::Fault,
         "document type"},
        {"external entity",
         Head + R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>)" +
             Request(Callback + "<certReq>&e;</certReq>").substr(Head.size()),
         Expect::Fault, "document type"},
        {"entity expansion", EntityExpansion(), Expect::Fault, "document type"},
        {"undeclared entity", Request(Callback + "<certReq>&e;</certReq>"), Expect::Fault},
        {"oversized", Request(Callback + "<certReq>" + std::string(XmlDocument::MaxBytes, 'A') + "</certReq>"),
         Expect::Fault, "larger than"},
        {"deep nesting", Nested(XmlDocument::MaxDepth), Expect::Fault, "deep"},
        {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), Expect::Fault},
        {"bytes that are not of the declared encoding",
         R"(<?xml version="1.0" encoding="UTF-32"?>)" + Request(Callback).substr(Head.size()), Expect::Fault},
        {"truncated", Request(Callback).substr(0, 120), Expect::Fault},
        {"no envelope", Head + "<Envelope><Body/></Envelope>", Expect::Fault},
        {"other service", Envelope(R"(<c:RequestCertificate xmlns:c="uri:EAC-PKI-CVCA-Protocol/1.1"/>)"), Expect::Fault},
        {"unknown operation", Envelope("<d:SendCertificates/>"), Expect::Fault},
        {"two operations", Envelope("<d:GetCACertificates/><d:GetCACertificates/>"), Expect::Fault},
        {"bad base64", Request(Callback + "<certReq>MIIB!AA==</certReq>"), Expect::SyntaxFailure},
        {"base64 with inner padding", Request(Callback + "<certReq>MI==IBAA</certReq>"), Expect::SyntaxFailure},
        {"base64 of a wrong length", Request(Callback + "<certReq>MIIBA</certReq>"), Expect::SyntaxFailure},
        {"empty request", Request(Callback + "<certReq> </certReq>"), Expect::SyntaxFailure},
        {"no request", Request(Callback), Expect::SyntaxFailure},
        {"no callback indicator", Request("<certReq>" + request + "</certReq>"), Expect::SyntaxFailure},
        {"other callback indicator",
         Request("<callbackIndicator>maybe</callbackIndicator><certReq>" + request + "</certReq>"),
         Expect::SyntaxFailure},
        {"elements in the request", Request(Callback + "<certReq><b:x/></certReq>"), Expect::SyntaxFailure},
        {"control character in the message ID",
         Request(Callback + "<messageID><b:messageID>a&#10;b</b:messageID></messageID><certReq>" + request + "</certReq>"),
         Expect::SyntaxFailure},
        {"two requests", Request(Callback + "<certReq>" + request + "</certReq><certReq>" + request + "</certReq>"),
         Expect::SyntaxFailure},
    };
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // Nothing of the parser's own reaches the service's standard error.
        testing::internal::CaptureStderr();
        // Exactly one of three things may happen: a fault, a syntax failure, or an acceptance,
        // which is recorded as a failure. An exception of another type leaves the loop and fails
        // the test.
        try {
            ParseSoapCall(ServiceKind::DV, hostile.envelope);
            ADD_FAILURE() << "accepted";
        } catch (const SoapFault& fault) {
            EXPECT_EQ(hostile.expect, Expect::Fault) << fault.what();
            EXPECT_NE(std::string(fault.what()).find(hostile.reason), std::string::npos) << fault.what();
        } catch (const SoapSyntaxFailure& failure) {
            EXPECT_EQ(hostile.expect, Expect::SyntaxFailure) << failure.what();
        }
        // This also ends the capture, which must happen in each round because GoogleTest permits
        // only one stderr capture at a time.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Any conforming client is understood: other prefixes, a default namespace, white space and
// line breaks in the base64 text, absent inner elements of the optional wrappers.
TEST(SoapMessage, ReadsTheCallsOfConformingClients)
{
    struct Conforming {
        const char* name;
        std::string envelope;
        std::string messageId;
        std::string responseUrl;
    };
    // The zero byte and 0xff show that the request is handled as binary. Five bytes encode to
    // eight characters, which the first case splits into two groups of four with line breaks
    // around them.
    const std::string bytes("\x7f\x21\x01\x00\xff", 5);
    const std::string base64 = EncodeBase64(bytes);
    // The blanks around m-1 must be trimmed, and empty wrappers read as empty texts. In the last
    // case the default namespace is the service's, so xmlns="" takes the parts out of it again,
    // while the inner messageID needs the basic types namespace.
    const Conforming cases[] = {
        {"prefixed", Request(Callback + "<messageID><b:messageID> m-1 </b:messageID></messageID>"
                                        "<responseURL><b:string>https://t.example/cb</b:string></responseURL>"
                                        "<certReq>\n  " + base64.substr(0, 4) + "\n  " + base64.substr(4) + "\n</certReq>"),
         "m-1", "https://t.example/cb"},
        {"empty wrappers", Request(Callback + "<messageID/><responseURL></responseURL><certReq>" + base64 + "</certReq>"), "", ""},
        {"other prefixes",
         Head + R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/"><soapenv:Header/><soapenv:Body>)"
                R"(<RequestCertificate xmlns="uri:EAC-PKI-DV-Protocol/1.1"><callbackIndicator xmlns="">callback_possible</callbackIndicator>)"
                R"(<messageID xmlns=""><messageID xmlns="uri:eacBT/1.1">7</messageID></messageID><certReq xmlns="">)" +
             base64 + "</certReq></RequestCertificate></soapenv:Body></soapenv:Envelope>",
         "7", ""},
    };
    for (const Conforming& conforming : cases) {
        SCOPED_TRACE(conforming.name);
        const SoapCall call = ParseSoapCall(ServiceKind::DV, conforming.envelope);
        EXPECT_EQ(call.operation, "RequestCertificate");
        EXPECT_EQ(call.messageId, conforming.messageId);
        EXPECT_EQ(call.responseUrl, conforming.responseUrl);
        EXPECT_EQ(call.certificateRequest, bytes);
    }
}

// The answer reads back through the same parser: the result's code and each certificate.
TEST(SoapMessage, ResultCarriesTheCodeAndTheCertificates)
{
    // The certificates are arbitrary bytes, since the envelope only carries them. The lengths are
    // explicit because the second one begins with a zero byte.
    const std::string answer = SoapResult(ServiceKind::CVCA, "GetCACertificates", "ok_cert_available",
                                          {std::string("\x7f\x21", 2), std::string("\x00\x01\x02", 3)});
    const XmlDocument document(answer);
    const XmlDocument::Element body = *document.Root().Child(SoapNamespace::Envelope, "Body");
    const XmlDocument::Element response = body.Children().front();
    // The response element is in the namespace of the answering service and is named after the
    // operation with Response appended. Result below it has no namespace, while returnCode and
    // certificateSeq belong to the basic types.
    EXPECT_EQ(response.Namespace(), "uri:EAC-PKI-CVCA-Protocol/1.1");
    EXPECT_EQ(response.Name(), "GetCACertificatesResponse");
    const XmlDocument::Element result = *response.Child("", "Result");
    EXPECT_EQ(result.Child(SoapNamespace::BasicTypes, "returnCode")->Text(), "ok_cert_available");
    const std::vector<XmlDocument::Element> certificates =
        result.Child(SoapNamespace::BasicTypes, "certificateSeq")->Children();
    // Stops the test here on a wrong count, because the next line indexes the second element.
    ASSERT_EQ(certificates.size(), 2u);
    EXPECT_EQ(DecodeBase64(certificates[1].Text()), std::string("\x00\x01\x02", 3));
}

TEST(SoapMessage, FaultTextIsEscaped)
{
    // Unescaped, the text would open an element b and leave a bare ampersand, and the document
    // would no longer parse. The flag true is expected to give the Client fault code.
    const XmlDocument document(SoapFaultEnvelope(true, "a <b> & c"));
    const XmlDocument::Element fault = document.Root().Child(SoapNamespace::Envelope, "Body")->Children().front();
    EXPECT_EQ(fault.Child("", "faultstring")->Text(), "a <b> & c");
    EXPECT_EQ(fault.Child("", "faultcode")->Text(), "soap:Client");
}

TEST(Base64, DecodesStrictlyAndRoundTrips)
{
    // An empty text decodes to an empty string, which is distinct from nullopt, the sign of a
    // refusal. White space is skipped anywhere, so the fourth row reads as QUJD, or ABC. Padding
    // may only complete the last group, and the hyphen of the URL-safe alphabet is not accepted.
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {" Q U\nJD\r\n", std::string("ABC")},
        {"QQ=", std::nullopt},
        {"Q===", std::nullopt},
        {"QQ==QQ==", std::nullopt},
        {"QU-D", std::nullopt},
        {"====", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DecodeBase64(row.text), row.bytes);
    }
    std::string all;
    // The counter is an int because a byte could never reach 256. All values occur once, and as
    // 256 leaves a remainder of 1 when divided by 3, the text ends in two padding characters.
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

// A client's call reads back as the service reads it, its texts escaped.
TEST(SoapMessage, CallEnvelopeReadsBackAsSent)
{
    // The angle brackets and ampersands would break the markup if they were written unescaped, and
    // the request ends in a zero byte that must survive.
    SoapCall sent;
    sent.operation = "RequestCertificate";
    sent.callbackPossible = true;
    sent.messageId = "m<1>&";
    sent.responseUrl = "https://t.example/cb?a=1&b=2";
    sent.certificateRequest = std::string("\x7f\x21\x00", 3);
    const SoapCall read = ParseSoapCall(ServiceKind::CVCA, SoapCallEnvelope(ServiceKind::CVCA, sent));
    EXPECT_EQ(read.operation, sent.operation);
    EXPECT_TRUE(read.callbackPossible);
    EXPECT_EQ(read.messageId, sent.messageId);
    EXPECT_EQ(read.responseUrl, sent.responseUrl);
    EXPECT_EQ(read.certificateRequest, sent.certificateRequest);
}

// What a client takes from a service's answer, and what it refuses: a fault (with its text),
// a response of another operation or service, no return code, anything but base64
// certificates in the sequence, and what it refuses in any received document.
TEST(SoapMessage, ClientReadsAnswersStrictly)
{
    const std::string ok = SoapResult(ServiceKind::DV, "RequestCertificate", "ok_cert_available", {"\x7f\x21"});
    const SoapAnswer answer = ParseSoapAnswer(ServiceKind::DV, "RequestCertificate", ok);
    EXPECT_EQ(answer.returnCode, "ok_cert_available");
    EXPECT_EQ(answer.certificates, std::vector<std::string>{"\x7f\x21"});

    // Leaves Result open so that a case can add its own content before end closes all the
    // elements. It has no XML declaration, so the document type case can simply put its text in
    // front.
    const std::string dvResponse = R"(<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/" xmlns:d="uri:EAC-PKI-DV-Protocol/1.1" xmlns:b="uri:eacBT/1.1"><S:Body><d:RequestCertificateResponse><Result>)";
    const std::string end = "</Result></d:RequestCertificateResponse></S:Body></S:Envelope>";
    // In the row with another element AA== is valid base64, so its name alone causes the refusal,
    // reported with the same reason as bad base64. The oversized row is padded with blanks,
    // harmless but for their number.
    const struct {
        const char* name;
        std::string envelope;
        const char* reason;
    } cases[] = {
        {"fault", SoapFaultEnvelope(false, "folder locked"), "folder locked"},
        {"other operation", SoapResult(ServiceKind::DV, "GetCACertificates", "ok_cert_available", {}), "no response"},
        {"other service", SoapResult(ServiceKind::CVCA, "RequestCertificate", "ok_cert_available", {}), "no response"},
        {"no return code", dvResponse + end, "no return code"},
        {"bad base64", dvResponse + "<b:returnCode>ok_cert_available</b:returnCode><b:certificateSeq><b:certificate>!!</b:certificate></b:certificateSeq>" + end,
         "base64"},
        {"other element", dvResponse + "<b:returnCode>ok_cert_available</b:returnCode><b:certificateSeq><b:x>AA==</b:x></b:certificateSeq>" + end,
         "base64"},
        {"document type", "<!DOCTYPE x [<!ENTITY e \"e\">]>" + dvResponse + end, "document type"},
        {"oversized", dvResponse + std::string(XmlDocument::MaxBytes, ' ') + end, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Unlike the parsing of calls, every refusal here is expected as a SoapFault, even for
            // bad base64.
            ParseSoapAnswer(ServiceKind::DV, "RequestCertificate", c.envelope);
            ADD_FAILURE() << "accepted";
        } catch (const SoapFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.reason), std::string::npos) << fault.what();
        }
    }
}

TEST(SoapMessage, SendCertificatesReadsBackAsSentAndRefusesWrongParts)
{
    // Two certificates, one ending in a zero byte, check that order and length are kept.
    const SentCertificates sent{"m<1>", "ok_cert_available", {std::string("\x7f\x21\x00", 3), "\x01"}};
    const SentCertificates read = ParseSendCertificates(ServiceKind::CVCA, SendCertificatesEnvelope(ServiceKind::CVCA, sent));
    EXPECT_EQ(read.messageId, sent.messageId);
    EXPECT_EQ(read.statusInfo, sent.statusInfo);
    EXPECT_EQ(read.certificates, sent.certificates);

    // Writes the call in the DV namespace, so these cases must be parsed as ServiceKind::DV.
    const auto call = [](const std::string& parts) {
        return Envelope("<d:SendCertificates>" + parts + "</d:SendCertificates>");
    };
    // Valid by itself, as the last parse of this test shows, so a case that includes it is refused
    // for something else.
    const std::string status = "<statusInfo>failure_not_forwarded</statusInfo>";
    // A wrong operation or namespace is a fault, and wrong parts within the right call are a
    // syntax failure. AQ== is valid base64, so that row fails only because certificate lacks its
    // namespace.
    const struct {
        const char* name;
        std::string envelope;
        bool fault;
    } cases[] = {
        {"another service's namespace", SendCertificatesEnvelope(ServiceKind::CVCA, sent), true},
        {"another operation", Envelope("<d:RequestCertificate>" + status + "</d:RequestCertificate>"), true},
        {"no statusInfo", call("<messageID/>"), false},
        {"a status outside the codes", call("<statusInfo>ok_maybe</statusInfo>"), false},
        {"a return code as status", call("<statusInfo>ok_received_correctly</statusInfo>"), false},
        {"bad base64", call(status + "<certificateSeq><b:certificate>%%</b:certificate></certificateSeq>"), false},
        {"an unqualified certificate", call(status + "<certificateSeq><certificate>AQ==</certificate></certificateSeq>"),
         false},
        {"a blank in the message ID", call("<messageID><b:messageID>a b</b:messageID></messageID>" + status), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.fault)
            EXPECT_THROW(ParseSendCertificates(ServiceKind::DV, row.envelope), SoapFault);
        else
            EXPECT_THROW(ParseSendCertificates(ServiceKind::DV, row.envelope), SoapSyntaxFailure);
    }
    // The least that is accepted: an empty message ID and a status, with no certificate sequence
    // at all.
    const SentCertificates refusal = ParseSendCertificates(ServiceKind::DV, call("<messageID/>" + status));
    EXPECT_EQ(refusal.messageId, "");
    EXPECT_EQ(refusal.statusInfo, "failure_not_forwarded");
    EXPECT_TRUE(refusal.certificates.empty());
}
