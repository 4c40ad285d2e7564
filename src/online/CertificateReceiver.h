#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "online/CertificateService.h"

// The requester's side of an asynchronous exchange: it serves SendCertificates for the one
// request it sent, under that request's message identifier, and hands the delivery to the
// thread that waits for it. A call with another (or no) message identifier, or one after the
// delivery, gets failure_messageID_unknown; a message that is no SendCertificates call of
// the service, or whose parts are wrong, gets failure_syntax.
class CertificateReceiver {
public:
    explicit CertificateReceiver(std::string messageId) : m_messageId(std::move(messageId)) {}

    // The answer to a POST; never throws.
    ServiceReply Answer(ServiceKind service, const std::string& body);
    // Blocks until the delivery has come.
    SentCertificates Wait();

private:
    const std::string m_messageId;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::optional<SentCertificates> m_sent;
};
