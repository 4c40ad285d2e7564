#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/FolderAccess.h"
#include "online/ServicePolicy.h"
#include "online/SoapMessage.h"

struct SoapCall;

// The answer to one HTTP request: its status and SOAP envelope.
struct ServiceReply {
    int status = 200;
    std::string body;
};

// The DV service for terminals and the CVCA service for DVs over one hierarchy folder, in
// the roles its settings hold: the DV service while the folder holds a DV certificate and
// its key, the CVCA service while it holds a trust point and its key.
//
// RequestCertificate issues through the DV or IS page's operation for a received request,
// under the folder's lock; every call, refused or answered, is recorded in the register's
// audit log while that lock is held, with the client, the message identifier and the
// answer. A message identifier a client used before is refused, so a replayed message
// issues nothing. GetCACertificates answers the trust point's certificates (links
// included) and, from the DV service, the DV's certificate.
class CertificateService {
public:
    using Log = std::function<void(const std::string& line)>;

    CertificateService(FolderAccess& folder, ServicePolicy policy, Log log);

    // The answer to a POST of body to the service. Never throws.
    ServiceReply Answer(ServiceKind service, const std::string& body, const ClientIdentity& client);

private:
    struct Answered {
        std::string returnCode;
        std::vector<std::string> certificates;
        // Why, for the log: the holder and the decision's reason.
        std::string note;
    };
    Answered RequestCertificate(ServiceKind service, const SoapCall& call, const ClientIdentity& client);
    Answered CaCertificates(ServiceKind service);

    FolderAccess& m_folder;
    ServicePolicy m_policy;
    Log m_log;
};
