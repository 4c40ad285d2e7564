/*
 * Passes one SendCertificates delivery from the thread that serves the call to the thread blocked
 * in Wait, through m_sent under m_mutex.
 */
#include "online/CertificateReceiver.h"

ServiceReply CertificateReceiver::Answer(ServiceKind service, const std::string& body)
{
    const auto result = [service](const char* code) {
        return ServiceReply{200, SoapResult(service, "SendCertificates", code, {})};
    };
    SentCertificates sent;
    try {
        sent = ParseSendCertificates(service, body);
    } catch (const std::exception&) {
        return result("failure_syntax");
    }
    const std::lock_guard<std::mutex> hold(m_mutex);
    // The test for an empty identifier stands on its own, so a call without one cannot match an
    // empty m_messageId.
    if (m_sent || sent.messageId.empty() || sent.messageId != m_messageId)
        return result("failure_messageID_unknown");
    m_sent = std::move(sent);
    m_arrived.notify_all();
    return result("ok_received_correctly");
}

SentCertificates CertificateReceiver::Wait()
{
    std::unique_lock<std::mutex> hold(m_mutex);
    // Returns at once when the delivery came before the wait began.
    m_arrived.wait(hold, [this] { return m_sent.has_value(); });
    return *m_sent;
}
