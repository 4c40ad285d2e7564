#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "codec/CVCert.h"
#include "errors/Fault.h"
#include "keys/DomainParameters.h"

// Certificates known to lead up to a trust point, by CHR, to check the certificates below
// them. A point-only key in the pool is completed with the domain parameters of the nearest
// certificate above it that carries them, never with a curve found elsewhere.
class IssuerPool {
public:
    // Takes a certificate in without checking its signature (one the register holds).
    void Trust(const std::shared_ptr<CCVCert>& certificate);
    // Why the certificate is not taken in: a holder reference with a control character, or
    // no issuer of the pool verifies it (the certificates whose CHR is its CAR; a self-signed
    // one with its own key); nothing when one verifies it, and then it joins the pool.
    Fault Admit(const std::shared_ptr<CCVCert>& certificate);
    // Whether the pool holds a certificate with the CHR.
    bool Holds(const std::string& chr) const { return m_byChr.count(chr) != 0; }

private:
    struct Entry {
        std::shared_ptr<CCVCert> certificate;
        std::optional<DomainParameters> curve; // for the point-only keys below
    };
    // The curve for the keys below a certificate: its own, else its issuer's in the pool.
    std::optional<DomainParameters> CurveBelow(CCVCert& certificate) const;
    void Add(const std::shared_ptr<CCVCert>& certificate);

    std::multimap<std::string, Entry> m_byChr;
};
