/*
 * Wraps the PKCS#11 calls for one token. The constructor finds the slot by token label and opens a
 * read-write session; Login must follow before private keys can be found or used, and the
 * destructor logs out and closes. Searches and mechanism checks raise errors themselves, attribute
 * reads give nothing on failure, and key generation, destruction and signing hand back the raw
 * return value so that callers can tell refusals apart. Calls share the one session handle, so
 * each search or signature has to end before the next begins.
 */
#include "keys/TokenSession.h"

#include <algorithm>
#include <cstdio>

#include "errors/ExceptionTmpl.h"
#include "keys/Pkcs11Module.h"

using halvern::CTokenException;

namespace {

// The label of a token: 32 characters padded with blanks.
std::string TrimmedLabel(const unsigned char (&label)[32])
{
    // The field has no terminating zero, so its size is passed. "CA" followed by 30 blanks becomes
    // "CA", and a label of blanks alone becomes empty.
    std::string text(reinterpret_cast<const char*>(label), sizeof label);
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string Hex(CK_RV result)
{
    // Room for 0x, the 16 digits of a 64-bit value and the terminating zero. Shorter values are
    // filled to eight digits: 160 gives 0x000000A0.
    char text[24];
    std::snprintf(text, sizeof text, "0x%08lX", result);
    return text;
}

// The PIN message by the token's flags after a refused PIN.
int WrongPinCode(CK_FLAGS flags)
{
    // Several flags can be set together, so the most serious is tested first: a token on its final
    // try may also report a low count.
    if (flags & CKF_USER_PIN_LOCKED)
        return halvern::CTokenErrorCodes::PinLocked;
    if (flags & CKF_USER_PIN_FINAL_TRY)
        return halvern::CTokenErrorCodes::WrongPinFinalTry;
    if (flags & CKF_USER_PIN_COUNT_LOW)
        return halvern::CTokenErrorCodes::WrongPinTriesCounted;
    return halvern::CTokenErrorCodes::WrongPin;
}

} // namespace

TokenSession::TokenSession(std::shared_ptr<Pkcs11Module> module, const std::string& label)
    : m_module(std::move(module)), m_label(label)
{
    CK_ULONG count = 0;
    if (F().C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::TokenAbsent).AddParameter(m_label);
    // The first call gives only the count and the second fills the list. It may return fewer slots
    // than announced, hence the resize afterwards.
    std::vector<CK_SLOT_ID> slots(count);
    if (count > 0 && F().C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::TokenAbsent).AddParameter(m_label);
    slots.resize(count);
    // A slot whose token information cannot be read is passed over. If two tokens share the label,
    // the first in the list is taken.
    const auto found = std::find_if(slots.begin(), slots.end(), [&](CK_SLOT_ID slot) {
        CK_TOKEN_INFO info{};
        return F().C_GetTokenInfo(slot, &info) == CKR_OK && TrimmedLabel(info.label) == m_label;
    });
    if (found == slots.end())
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::TokenAbsent).AddParameter(m_label);
    m_slot = *found;
    const CK_RV opened = F().C_OpenSession(m_slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &m_session);
    if (opened != CKR_OK)
        Fail("to open a session", opened);
}

TokenSession::~TokenSession()
{
    // The logout needs the session handle and so comes before the close. Return values are ignored
    // because a destructor has nobody to report to, and m_module keeps the function list loaded
    // until both calls are done.
    F().C_Logout(m_session);
    F().C_CloseSession(m_session);
}

CK_FUNCTION_LIST& TokenSession::F() const
{
    return m_module->Functions();
}

CK_FLAGS TokenSession::TokenFlags() const
{
    CK_TOKEN_INFO info{};
    // Unreadable token information counts as no flags set, so a refused PIN is then reported with
    // the plain wrong PIN message.
    return F().C_GetTokenInfo(m_slot, &info) == CKR_OK ? info.flags : 0;
}

void TokenSession::Login(Pin pin)
{
    // A token that is known to be locked is never sent the PIN.
    if (TokenFlags() & CKF_USER_PIN_LOCKED)
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::PinLocked).AddParameter(m_label);
    const CK_RV result = F().C_Login(m_session, CKU_USER, const_cast<CK_UTF8CHAR*>(pin.Data()), pin.Size());
    switch (result) {
    case CKR_OK:
    // PKCS#11 keeps the login state per token for the whole application, so another session may
    // have logged in already.
    case CKR_USER_ALREADY_LOGGED_IN:
        return;
    case CKR_PIN_INCORRECT:
    case CKR_PIN_LEN_RANGE:
        // The flags are read again here because the refused attempt may have changed them, for
        // instance to the final try.
        throw HALVERN_ERROR(CTokenException, WrongPinCode(TokenFlags())).AddParameter(m_label);
    case CKR_PIN_LOCKED:
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::PinLocked).AddParameter(m_label);
    case CKR_TOKEN_NOT_PRESENT:
    case CKR_DEVICE_REMOVED:
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::TokenAbsent).AddParameter(m_label);
    default:
        Fail("the login", result);
    }
}

void TokenSession::RequireMechanism(CK_MECHANISM_TYPE mechanism, CK_FLAGS use, const std::string& name) const
{
    CK_ULONG count = 0;
    std::vector<CK_MECHANISM_TYPE> offered;
    // If the list cannot be read, it stays or becomes empty, and the mechanism is reported as
    // unsupported.
    if (F().C_GetMechanismList(m_slot, nullptr, &count) == CKR_OK) {
        offered.resize(count);
        if (F().C_GetMechanismList(m_slot, offered.data(), &count) != CKR_OK)
            count = 0;
        offered.resize(count);
    }
    CK_MECHANISM_INFO info{};
    // Being listed is not enough: the mechanism's flags must also allow the wanted use, as a token
    // may offer one for verifying but not for signing.
    if (std::find(offered.begin(), offered.end(), mechanism) == offered.end() ||
        F().C_GetMechanismInfo(m_slot, mechanism, &info) != CKR_OK || !(info.flags & use))
        throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::MechanismUnsupported)
            .AddParameter(m_label)
            .AddParameter(name);
}

std::vector<CK_OBJECT_HANDLE> TokenSession::FindObjects(CK_OBJECT_CLASS objectClass, const Pkcs11Uri& uri) const
{
    std::vector<CK_ATTRIBUTE> search = {{CKA_CLASS, &objectClass, sizeof objectClass}};
    // An empty label or id adds no condition, so a URI with neither matches every object of the
    // class that the session can see.
    if (!uri.object.empty())
        search.push_back({CKA_LABEL, const_cast<char*>(uri.object.data()), uri.object.size()});
    if (!uri.id.empty())
        search.push_back({CKA_ID, const_cast<std::uint8_t*>(uri.id.data()), uri.id.size()});
    CK_RV result = F().C_FindObjectsInit(m_session, search.data(), search.size());
    if (result != CKR_OK)
        Fail("a search", result);
    std::vector<CK_OBJECT_HANDLE> objects;
    CK_OBJECT_HANDLE batch[8];
    CK_ULONG count = 0;
    // Handles come in batches of up to eight until a call gives none: ten objects arrive as 8, 2
    // and 0.
    while ((result = F().C_FindObjects(m_session, batch, 8, &count)) == CKR_OK && count > 0)
        objects.insert(objects.end(), batch, batch + count);
    // The search is closed even after an error and before raising it; a search left active would
    // make the next one on this session fail.
    F().C_FindObjectsFinal(m_session);
    if (result != CKR_OK)
        Fail("a search", result);
    return objects;
}

std::optional<ByteString> TokenSession::Attribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const
{
    // With a null pointer the token reports just the length, which sizes the buffer for the second
    // call. A failure of either call gives nothing, whatever its cause.
    CK_ATTRIBUTE attribute = {type, nullptr, 0};
    if (F().C_GetAttributeValue(m_session, object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return std::nullopt;
    ByteString value;
    value.Resize(attribute.ulValueLen);
    attribute.pValue = value.data();
    if (F().C_GetAttributeValue(m_session, object, &attribute, 1) != CKR_OK)
        return std::nullopt;
    value.Resize(attribute.ulValueLen);
    return value;
}

std::optional<CK_ULONG> TokenSession::Number(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) const
{
    const std::optional<ByteString> value = Attribute(object, type);
    if (!value)
        return std::nullopt;
    // The length decides the type: one byte is a CK_BBOOL, so CKA_SIGN gives 0 or 1, and the size
    // of a CK_ULONG is a number in native byte order. Other lengths give nothing.
    if (value->size() == sizeof(CK_BBOOL))
        return (*value)[0];
    CK_ULONG number = 0;
    if (value->size() != sizeof number)
        return std::nullopt;
    std::copy(value->begin(), value->end(), reinterpret_cast<std::uint8_t*>(&number));
    return number;
}

CK_RV TokenSession::GenerateKeyPair(CK_MECHANISM& mechanism, std::vector<CK_ATTRIBUTE>& publicTemplate,
                                    std::vector<CK_ATTRIBUTE>& privateTemplate) const
{
    // The new handles are dropped; callers find the pair again by its label and id.
    CK_OBJECT_HANDLE publicKey = 0;
    CK_OBJECT_HANDLE privateKey = 0;
    return F().C_GenerateKeyPair(m_session, &mechanism, publicTemplate.data(), publicTemplate.size(),
                                 privateTemplate.data(), privateTemplate.size(), &publicKey, &privateKey);
}

CK_RV TokenSession::DestroyObject(CK_OBJECT_HANDLE object) const
{
    return F().C_DestroyObject(m_session, object);
}

CK_RV TokenSession::Sign(CK_OBJECT_HANDLE key, CK_MECHANISM& mechanism, const ByteString& data,
                         ByteString& signature) const
{
    CK_RV result = F().C_SignInit(m_session, &mechanism, key);
    if (result != CKR_OK)
        return result;
    // C_Sign takes a pointer to non-const data, so it gets a copy.
    ByteString input = data;
    CK_ULONG length = 0;
    // Asking for the length leaves the signing operation active, so the second call needs no new
    // C_SignInit.
    result = F().C_Sign(m_session, input.data(), input.size(), nullptr, &length);
    if (result != CKR_OK)
        return result;
    signature.Resize(length);
    result = F().C_Sign(m_session, input.data(), input.size(), signature.data(), &length);
    // The announced length may exceed the real one, so the buffer is cut to what was written. Its
    // content counts only when the result is CKR_OK.
    signature.Resize(length);
    return result;
}

void TokenSession::Fail(const std::string& operation, CK_RV result) const
{
    throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::TokenRefused)
        .AddParameter(m_label)
        .AddParameter(operation)
        .AddParameter(Hex(result));
}
