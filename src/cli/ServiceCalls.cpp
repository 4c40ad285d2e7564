#include "cli/ServiceCalls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <cctype>
#include <ctime>
#include <exception>
#include <filesystem>

#include <unistd.h>

#include "bytes/ByteString.h"
#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "files/FileLimits.h"
#include "files/FileWriter.h"
#include "files/WholeFile.h"
#include "cli/ServeCommand.h"
#include "online/CertificateReceiver.h"
#include "online/ServiceClient.h"
#include "online/ServiceUrl.h"

namespace {

// A message ID no other call of this process or another uses: the host's clock, the
// process and a count.
std::string NewMessageId()
{
    static int count = 0;
    return "kestrum-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++count);
}

bool Write(const std::string& path, const std::string& bytes, bool force, std::ostream& errors)
{
    if (!force && std::filesystem::exists(path)) {
        errors << path << " exists; --force writes over it.\n";
        return false;
    }
    if (const std::optional<FileWriter::Failure> failure = FileWriter().Write(path, bytes)) {
        errors << failure->text << '\n';
        return false;
    }
    return true;
}

// The holder reference a file is named by: letters and digits only, so that a name the
// service sent cannot lead out of the folder.
std::string FileNameOf(const std::string& certificate)
{
    NullStream trace;
    CCVCert decoded(trace);
    decoded.Decode(ByteString(certificate));
    const std::string chr = decoded.GetCHR();
    if (chr.empty() || !std::all_of(chr.begin(), chr.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        throw std::runtime_error("the service sent a certificate whose holder reference is no file name");
    return chr + ".cvcert";
}

// Sends the request saying callback_possible, with the URL of a listener at the callback
// address; the answer is the delivery of a later SendCertificates when the service answers
// ok_reception_ack.
SoapAnswer RequestWithCallback(const ServiceAddress& service, const std::string& request, std::ostream& errors)
{
    std::string host;
    int port = 0;
    if (!SplitListen(service.callback, host, port))
        throw std::runtime_error("--callback: \"" + service.callback + "\" is not HOST:PORT");
    const std::string messageId = NewMessageId();
    CertificateReceiver receiver(messageId);
    TlsService listener(
        service.tls,
        [&receiver](ServiceKind kind, const std::string& body, const ClientIdentity&) { return receiver.Answer(kind, body); },
        [&errors](const std::string& line) { errors << line << '\n'; });
    const std::string url =
        "https://" + host + ":" + std::to_string(listener.Bind(host, port)) + ServiceUrl::Parse(service.url).path;
    std::atomic<bool> ended{false};
    std::thread serving([&] {
        listener.Serve();
        ended = true;
    });
    // The listener takes a stop only once it runs.
    while (!listener.Running() && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto stop = [&] {
        listener.Stop();
        serving.join();
    };
    try {
        SoapAnswer answer = ServiceClient(service.url, service.tls).RequestCertificate(request, messageId, url);
        if (answer.returnCode == "ok_reception_ack") {
            errors << "waiting for the certificate at " << url << " (message " << messageId << ")" << std::endl;
            const SentCertificates sent = receiver.Wait();
            answer = {sent.statusInfo, sent.certificates};
        }
        stop();
        return answer;
    } catch (...) {
        stop();
        throw;
    }
}

} // namespace

std::vector<std::string> FetchCaCertificates(const ServiceAddress& service, const std::string& directory, bool force,
                                             std::ostream& errors)
{
    try {
        const SoapAnswer answer = ServiceClient(service.url, service.tls).GetCACertificates(NewMessageId());
        if (answer.returnCode != "ok_cert_available" || answer.certificates.empty()) {
            errors << service.url << " answered " << answer.returnCode << " and no certificates.\n";
            return {};
        }
        std::vector<std::string> written;
        for (const std::string& certificate : answer.certificates) {
            const std::string path = directory + "/" + FileNameOf(certificate);
            if (!Write(path, certificate, force, errors))
                return {};
            written.push_back(path);
        }
        return written;
    } catch (const std::exception& failure) {
        errors << failure.what() << '\n';
        return {};
    }
}

bool SendRequest(const ServiceAddress& service, const std::string& requestFile, const std::string& certificateFile,
                 bool force, std::ostream& errors)
{
    ByteString request;
    if (const Fault unread = ReadWholeFileFault(requestFile, FileLimit::Certificate, request)) {
        errors << unread.Reason() << '\n';
        return false;
    }
    try {
        const SoapAnswer answer = service.callback.empty()
                                      ? ServiceClient(service.url, service.tls).RequestCertificate(request.ToText(), NewMessageId())
                                      : RequestWithCallback(service, request.ToText(), errors);
        if (answer.returnCode != "ok_cert_available" || answer.certificates.size() != 1) {
            errors << service.url << " answered " << answer.returnCode << ".\n";
            return false;
        }
        return Write(certificateFile, answer.certificates.front(), force, errors);
    } catch (const std::exception& failure) {
        errors << failure.what() << '\n';
        return false;
    }
}
