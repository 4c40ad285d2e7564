#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "files/WholeFile.h"
#include "codec/CVReqCert.h"
#include "codec/TestKeys.h"
#include "support/LocalTime.h"
#include "keys/RandomGenerator.h"

// Certificate and request files for the inspection tests, made with the codec in one
// temporary directory: key pairs by name, each made once, and files signed with them.
class InspectionFiles {
public:
    static constexpr SignatureAlgorithm Ecdsa = SignatureAlgorithm::EcdsaSha256;
    static constexpr SignatureAlgorithm Rsa = SignatureAlgorithm::RsaV15Sha256;

    // What a certificate carries and who signs it (key names).
    struct Certificate {
        std::string car;
        std::string chr;
        std::uint8_t role = RoleInspectionSystem;
        bool accessDG3 = true;
        bool accessDG4 = true;
        std::int64_t effective = 0;
        std::int64_t expiry = 0;
        std::string holderKey;
        std::string issuerKey;
        SignatureAlgorithm algorithm = Ecdsa;
        bool withDomainParameters = false;
        bool pointOffCurve = false; // the holder's bare point moved off its curve
    };

    std::string Path(const std::string& name) const { return m_dir / name; }
    const std::string& Directory() const { return m_dir.Path(); }

    // The key pair of that name: RSA for the RSA algorithm, else on brainpoolP256r1.
    const testkeys::KeyFiles& Key(const std::string& name, SignatureAlgorithm algorithm = Ecdsa)
    {
        auto found = m_keys.find(name);
        if (found == m_keys.end())
            found = m_keys.emplace(name, testkeys::MakeKey(m_random, m_dir, name, algorithm)).first;
        return found->second;
    }

    // Writes "<name>.cvcert" and returns its path.
    std::string Write(const std::string& name, const Certificate& fields)
    {
        std::ostringstream trace;
        CCVCert certificate(trace);
        testkeys::CertificateFields base;
        base.car = fields.car;
        base.chr = fields.chr;
        base.role = fields.role;
        base.algorithm = fields.algorithm;
        base.withDomainParameters = fields.withDomainParameters;
        base.effective = fields.effective;
        base.expiration = fields.expiry;
        testkeys::Prepare(certificate, base, Key(fields.holderKey, fields.algorithm),
                          Key(fields.issuerKey, fields.algorithm));
        certificate.HolderAuth().SetAccessDG3(fields.accessDG3);
        certificate.HolderAuth().SetAccessDG4(fields.accessDG4);
        if (fields.pointOffCurve) {
            CryptoPP::ECPPoint point = certificate.PublicKey().GetPublicPoint();
            point.y += 1;
            certificate.PublicKey().SetPublicPoint(point);
        }
        return Store(name, certificate.Encode());
    }

    // Writes "<name>.cvcert": a request of key holderKey, authenticated by previousKey
    // under outerCar when previousKey is not empty.
    std::string WriteRequest(const std::string& name, const std::string& chr, const std::string& holderKey,
                             const std::string& outerCar = {}, const std::string& previousKey = {})
    {
        std::ostringstream trace;
        CCVReqCert request(trace);
        request.SetCHR(chr);
        request.PublicKey().SetAlgorithm(Ecdsa);
        request.PublicKey().LoadPublicKeyFile(Key(holderKey).publicKey);
        request.SigningKey().SetAlgorithm(Ecdsa);
        request.SigningKey().LoadPrivateKeyFile(Key(holderKey).privateKey);
        const bool authenticated = !previousKey.empty();
        if (authenticated) {
            request.SetOuterCAR(outerCar);
            request.OuterSigningKey().SetAlgorithm(Ecdsa);
            request.OuterSigningKey().LoadPrivateKeyFile(Key(previousKey).privateKey);
        }
        return Store(name, request.Encode(authenticated));
    }

    // Writes "<name>.cvcert" with these bytes and returns its path.
    std::string Store(const std::string& name, const ByteString& bytes) const
    {
        const std::string path = Path(name + ".cvcert");
        if (!WriteWholeFile(bytes, path))
            throw std::runtime_error("cannot write " + path);
        return path;
    }

private:
    TemporaryDirectory m_dir;
    RandomGenerator m_random;
    std::map<std::string, testkeys::KeyFiles> m_keys;
};
