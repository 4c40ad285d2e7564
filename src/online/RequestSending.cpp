/*
 * Carries out the client's calls to a service and puts the certificates it answers into files.
 * Send reads a request file, gets the answer either directly or through RequestWithCallback,
 * compares the holders and writes one certificate. With a callback, a listener runs on a second
 * thread while this one makes the call and then waits for the delivery, which is turned into an
 * answer of the same form as a direct one. CA certificates take two calls: FetchCaCertificates
 * names them, and WriteCertificates stores what it returned.
 */
#include "online/RequestSending.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

#include <unistd.h>

#include "bytes/ByteString.h"
#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "files/FileLimits.h"
#include "files/FileWriter.h"
#include "files/WholeFile.h"
#include "online/CertificateReceiver.h"
#include "online/ListenAddress.h"
#include "online/ServiceClient.h"
#include "online/ServiceUrl.h"
#include "online/TlsService.h"

namespace {

// A message ID no other call of this process or another uses: the host's clock, the
// process and a count.
std::string NewMessageId()
{
    // Atomic, so that calls made at once on several threads draw different numbers; the first is
    // 1.
    static std::atomic<int> count{0};
    return "kestrum-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++count);
}

void Write(const std::string& path, const std::string& bytes, bool overwrite)
{
    if (!overwrite && std::filesystem::exists(path))
        throw ExistingFileError(path);
    // FileWriter returns a failure as a value; here it becomes an exception like the other errors
    // of a call.
    if (const std::optional<FileWriter::Failure> failure = FileWriter().Write(path, bytes))
        throw std::runtime_error(failure->text);
}

// The holder reference of a certificate the service sent.
std::string HolderOf(const std::string& certificate)
{
    NullStream trace;
    CCVCert decoded(trace);
    decoded.Decode(ByteString(certificate));
    return decoded.GetCHR();
}

std::string FileNameOf(const std::string& certificate)
{
    const std::string chr = HolderOf(certificate);
    // The parameter is unsigned char because isalnum is undefined for the negative values a plain
    // char can have.
    if (chr.empty() || !std::all_of(chr.begin(), chr.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        throw std::runtime_error("the service sent a certificate whose holder reference is no file name");
    return chr + ".cvcert";
}

std::string RequestHolderOf(const std::string& request)
{
    NullStream trace;
    CCVReqCert decoded(trace);
    decoded.Decode(ByteString(request));
    return decoded.GetCHR();
}

// Sends the request saying callback_possible, with the URL of a listener at the callback
// address; the answer is the delivery of a later SendCertificates when the service answers
// ok_reception_ack.
SoapAnswer RequestWithCallback(const ServiceAddress& service, const std::string& request,
                               const RequestSending::Notice& notice)
{
    std::string host;
    int port = 0;
    if (!SplitListen(service.callback, host, port))
        throw std::runtime_error("--callback: \"" + service.callback + "\" is not HOST:PORT");
    // One ID serves both the receiver and the call, which ties the later delivery to this request.
    const std::string messageId = NewMessageId();
    CertificateReceiver receiver(messageId);
    TlsService listener(
        service.tls,
        [&receiver](ServiceKind kind, const std::string& body, const ClientIdentity&) { return receiver.Answer(kind, body); },
        notice);
    // Bind comes before the URL is made, since it returns the port really in use: for port 0 that
    // may be 50123, and the URL names 50123. The service's own path, such as /dv, is kept.
    const std::string url =
        "https://" + host + ":" + std::to_string(listener.Bind(host, port)) + ServiceUrl::Parse(service.url).path;
    std::atomic<bool> ended{false};
    // ended is set when Serve returns, so the wait below also finishes if the listener ends before
    // it was seen running.
    std::thread serving([&] {
        listener.Serve();
        ended = true;
    });
    // The listener takes a stop only once it runs.
    while (!listener.Running() && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The thread uses listener and ended by reference and must be joined before they go out of
    // scope; destroying a thread that is still joinable would end the program.
    const auto stop = [&] {
        listener.Stop();
        serving.join();
    };
    try {
        SoapAnswer answer = ServiceClient(service.url, service.tls).RequestCertificate(request, messageId, url);
        // Only this code starts the wait; another answer, a refusal included, is returned as it
        // came.
        if (answer.returnCode == "ok_reception_ack") {
            notice("waiting for the certificate at " + url + " (message " + messageId + ")");
            const SentCertificates sent = receiver.Wait();
            // The status of the delivery takes the place of the return code, so Send checks both
            // ways alike.
            answer = {sent.statusInfo, sent.certificates};
        }
        stop();
        return answer;
    } catch (...) {
        // The listener is stopped on failure too, before the exception goes on to the caller.
        stop();
        throw;
    }
}

} // namespace

RequestSending::RequestSending(ServiceAddress service) : m_service(std::move(service)) {}

std::vector<ReceivedCertificate> RequestSending::FetchCaCertificates() const
{
    const SoapAnswer answer = ServiceClient(m_service.url, m_service.tls).GetCACertificates(NewMessageId());
    if (answer.returnCode != "ok_cert_available" || answer.certificates.empty())
        throw std::runtime_error(m_service.url + " answered " + answer.returnCode + " and no certificates.");
    std::vector<ReceivedCertificate> received;
    // One certificate without a usable name fails the whole fetch, before a caller has anything to
    // write.
    for (const std::string& certificate : answer.certificates)
        received.push_back({FileNameOf(certificate), certificate});
    return received;
}

std::vector<std::string> RequestSending::WriteCertificates(const std::vector<ReceivedCertificate>& certificates,
                                                           const std::string& directory, bool overwrite)
{
    std::vector<std::string> written;
    for (const ReceivedCertificate& certificate : certificates) {
        const std::string path = directory + "/" + certificate.fileName;
        // Two certificates with the same holder reference share a path: without overwrite the
        // second one meets the file of the first and throws.
        Write(path, certificate.bytes, overwrite);
        written.push_back(path);
    }
    return written;
}

void RequestSending::Send(const std::string& requestFile, const std::string& certificateFile, bool overwrite,
                          const Notice& notice) const
{
    ByteString request;
    if (const Fault unread = ReadWholeFileFault(requestFile, FileLimit::Certificate, request))
        throw std::runtime_error(unread.Reason());
    const SoapAnswer answer =
        m_service.callback.empty()
            ? ServiceClient(m_service.url, m_service.tls).RequestCertificate(request.ToText(), NewMessageId())
            : RequestWithCallback(m_service, request.ToText(), notice);
    // Exactly one certificate is accepted. An acknowledgement without a certificate is an error
    // here as well, since only the callback way waits for more.
    if (answer.returnCode != "ok_cert_available" || answer.certificates.size() != 1)
        throw std::runtime_error(m_service.url + " answered " + answer.returnCode + ".");
    const std::string& certificate = answer.certificates.front();
    const std::string requested = RequestHolderOf(request.ToText());
    const std::string holder = HolderOf(certificate);
    // The whole holder reference is compared, so a certificate for DETESTIS00001 does not answer a
    // request for DETESTIS00002.
    if (holder != requested)
        throw std::runtime_error(m_service.url + " answered with a certificate of " + holder + ", not of " +
                                 requested + ".");
    // Writing comes last, so that a refused or mismatched answer leaves an existing file as it
    // was.
    Write(certificateFile, certificate, overwrite);
}
