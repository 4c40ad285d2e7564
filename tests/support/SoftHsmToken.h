#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes/ByteString.h"
#include "keys/Pin.h"
#include "keys/Pkcs11Module.h"
#include "keys/TokenSession.h"
#include "support/TemporaryDirectory.h"

// A throw-away SoftHSM2 token in a temporary folder: its configuration file is made the
// process's SOFTHSM2_CONF (children started later see it too), and softhsm2-util
// initialises a token with the label and PINs. mechanisms: SoftHSM2's slots.mechanisms
// line ("ALL", or "-CKM_RSA_PKCS_PSS" to take a mechanism away).
class SoftHsmToken {
public:
    static constexpr const char* Module = "/usr/lib/softhsm/libsofthsm2.so";
    static constexpr const char* UserPin = "4711-user";
    static constexpr const char* SecurityOfficerPin = "0815-officer";

    explicit SoftHsmToken(const std::string& label, const std::string& mechanisms = "ALL") : m_label(label)
    {
        std::filesystem::create_directory(m_folder / "tokens");
        std::ofstream(m_folder / "softhsm2.conf") << "directories.tokendir = " << m_folder / "tokens" << "\n"
                                                  << "objectstore.backend = file\n"
                                                  << "log.level = ERROR\n"
                                                  << "slots.mechanisms = " << mechanisms << "\n";
        ::setenv("SOFTHSM2_CONF", (m_folder / "softhsm2.conf").c_str(), 1);
        const std::string command = "softhsm2-util --init-token --free --label '" + label + "' --pin '" + UserPin +
            "' --so-pin '" + SecurityOfficerPin + "' >/dev/null";
        m_ready = std::system(command.c_str()) == 0;
    }

    bool Ready() const { return m_ready; }

    // An EC key pair on brainpoolP256r1 whose private key may derive but not sign, made as
    // another program could have made it; the result of C_GenerateKeyPair.
    CK_RV MakeKeyThatCannotSign(const std::string& label) const
    {
        CK_BBOOL yes = CK_TRUE;
        CK_BBOOL no = CK_FALSE;
        return MakeEcKey(label, {{CKA_SIGN, &no, 1}, {CKA_DERIVE, &yes, 1}});
    }
    // An EC key pair that signs and that the token refuses to destroy (CKA_DESTROYABLE).
    CK_RV MakeKeyThatCannotBeRemoved(const std::string& label) const
    {
        CK_BBOOL yes = CK_TRUE;
        CK_BBOOL no = CK_FALSE;
        return MakeEcKey(label, {{CKA_SIGN, &yes, 1}, {CKA_DESTROYABLE, &no, 1}}, {{CKA_DESTROYABLE, &no, 1}});
    }
    const std::string& Label() const { return m_label; }
    std::string Folder() const { return m_folder.Path(); }

private:
    // An EC key pair on brainpoolP256r1 under the label, with the attributes added to the
    // private and the public key's templates.
    CK_RV MakeEcKey(std::string label, const std::vector<CK_ATTRIBUTE>& privateAttributes,
                    const std::vector<CK_ATTRIBUTE>& publicAttributes = {}) const
    {
        TokenSession session(LoadPkcs11Module(Module), m_label);
        std::string pin = UserPin;
        session.Login(Pin(pin));
        CK_BBOOL yes = CK_TRUE;
        ByteString parameters = ByteString::FromHex("06 09 2B 24 03 03 02 08 01 01 07");
        std::vector<CK_ATTRIBUTE> publicKey = {{CKA_TOKEN, &yes, 1},
                                               {CKA_LABEL, label.data(), label.size()},
                                               {CKA_EC_PARAMS, parameters.data(), parameters.size()}};
        publicKey.insert(publicKey.end(), publicAttributes.begin(), publicAttributes.end());
        std::vector<CK_ATTRIBUTE> privateKey = {{CKA_TOKEN, &yes, 1}, {CKA_LABEL, label.data(), label.size()}};
        privateKey.insert(privateKey.end(), privateAttributes.begin(), privateAttributes.end());
        CK_MECHANISM mechanism{CKM_EC_KEY_PAIR_GEN, nullptr, 0};
        return session.GenerateKeyPair(mechanism, publicKey, privateKey);
    }

    TemporaryDirectory m_folder;
    std::string m_label;
    bool m_ready = false;
};
