#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "bytes/ByteString.h"
#include "keys/Pin.h"
#include "keys/Pkcs11Uri.h"

class Pkcs11Module;

// One read-write session on the token with a label, logged in as its user. Used inside
// keys/ only. Failures raise CTokenException with the token's label; never with the PIN.
class TokenSession {
public:
    // Raises 11 when no slot holds a token with that label.
    TokenSession(std::shared_ptr<Pkcs11Module> module, const std::string& label);
    ~TokenSession();
    TokenSession(const TokenSession&) = delete;
    TokenSession& operator=(const TokenSession&) = delete;

    const std::string& Label() const { return m_label; }
    // The PIN is wiped when this returns. Raises 12 to 15 for a PIN the token refuses.
    void Login(Pin pin);

    // Raises 18 naming the mechanism when the token does not list it or not for that use
    // (CKF_SIGN, CKF_GENERATE_KEY_PAIR).
    void RequireMechanism(CK_MECHANISM_TYPE mechanism, CK_FLAGS use, const std::string& name) const;
    // The objects of the class named by the URI's object label and id.
    std::vector<CK_OBJECT_HANDLE> FindObjects(CK_OBJECT_CLASS objectClass, const Pkcs11Uri& uri) const;
    // The attribute's value; nothing when the object has no such attribute.
    std::optional<ByteString> Attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;
    // A CK_BBOOL or CK_ULONG attribute; nothing when the object has no such attribute.
    std::optional<CK_ULONG> Number(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const;
    // A new key pair on the token; failures come back as their return value.
    CK_RV GenerateKeyPair(CK_MECHANISM& mechanism, std::vector<CK_ATTRIBUTE>& publicTemplate,
                          std::vector<CK_ATTRIBUTE>& privateTemplate) const;
    // Destroys the object; failures come back as their return value.
    CK_RV DestroyObject(CK_OBJECT_HANDLE object) const;
    // The value C_Sign gives for data; failures come back as their return value.
    CK_RV Sign(CK_OBJECT_HANDLE key, CK_MECHANISM& mechanism, const ByteString& data, ByteString& signature) const;

    // Raises 22 with the operation and the return value.
    [[noreturn]] void Fail(const std::string& operation, CK_RV result) const;

private:
    CK_FUNCTION_LIST& F() const;
    CK_FLAGS TokenFlags() const;

    std::shared_ptr<Pkcs11Module> m_module;
    std::string m_label;
    CK_SLOT_ID m_slot = 0;
    CK_SESSION_HANDLE m_session = 0;
};
