/*
 * Converts the extensions of a certificate between one run of 0x73 templates and a list that can
 * be searched. Decode and Add fill the same list, and each entry holds the parsed identifier and
 * objects beside the finished bytes of its template. Encode only joins those finished bytes in
 * list order, so it never rebuilds a template from its parsed parts.
 */
#include "codec/CVExtensions.h"

#include <utility>

#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVCertException;

namespace {

constexpr std::uint16_t TagTemplate = 0x73;
constexpr std::uint16_t TagObjectIdentifier = 0x06;

struct KnownExtension {
    // A getter, not a ByteString, so the table needs no identifier built before its first use.
    const ByteString& (*oid)();
    const char* name;
};

const KnownExtension KnownExtensions[] = {
    {CertificateDescriptionOid, "Certificate Description"},
    {TerminalSectorOid, "Terminal Sector"},
};

} // namespace

const ByteString& CertificateDescriptionOid()
{
    // The first two arcs share one byte, 40 * 0 + 4 = 0x04, and each later arc below 128 takes one
    // byte, so 127 becomes 0x7F.
    static const ByteString oid{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x03, 0x01};
    return oid;
}

const ByteString& TerminalSectorOid()
{
    static const ByteString oid{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x03, 0x02};
    return oid;
}

std::string ExtensionName(const ByteString& oid)
{
    for (const KnownExtension& known : KnownExtensions) {
        if (known.oid() == oid)
            return known.name;
    }
    return {};
}

const ByteString* CertificateExtension::Find(std::uint16_t tag) const
{
    for (const auto& object : objects) {
        if (object.first == tag)
            return &object.second;
    }
    return nullptr;
}

CCVExtensions::CCVExtensions(std::ostream& trace) : m_trace(&trace) {}

void CCVExtensions::Add(const ByteString& oid, const std::vector<std::pair<std::uint16_t, ByteString>>& objects)
{
    // The identifier goes in first because Decode requires 0x06 at the start of a template.
    ByteString content = EncodeDataObject(TagObjectIdentifier, oid);
    for (const auto& object : objects)
        content.Append(EncodeDataObject(object.first, object.second));
    m_extensions.push_back({oid, objects, EncodeDataObject(TagTemplate, content)});
}

// The pointer refers into m_extensions, so a later Add, Clear or Decode can leave it dangling.
// When an identifier occurs twice, the earlier entry is returned.
const CertificateExtension* CCVExtensions::Find(const ByteString& oid) const
{
    for (const CertificateExtension& extension : m_extensions) {
        if (extension.oid == oid)
            return &extension;
    }
    return nullptr;
}

ByteString CCVExtensions::Encode() const
{
    ByteString value;
    for (const CertificateExtension& extension : m_extensions)
        value.Append(extension.encoded);
    return value;
}

void CCVExtensions::Decode(const ByteString& value)
{
    // The old list is dropped before reading starts, so after an exception the list holds just the
    // templates completed before the fault.
    m_extensions.clear();
    ByteString buffer = value;
    // The test comes last, so even an empty value is passed to ReadDataObject.
    do {
        CertificateExtension extension;
        std::uint16_t tag = 0;
        ByteString content;
        std::uint32_t length = 0;
        ReadDataObject(buffer, tag, length, content, extension.encoded);
        if (tag != TagTemplate) {
            *m_trace << "0x73 Discretionary data template tag not found" << std::endl;
            throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::TagNotFound).AddParameter("0x73");
        }
        *m_trace << "0x73 Discretionary data template tag found" << std::endl;
        ReadDataObject(content, tag, length, extension.oid);
        if (tag != TagObjectIdentifier) {
            *m_trace << "0x06 OID tag not found" << std::endl;
            throw HALVERN_ERROR(CCVCertException, halvern::CCVCertErrorCodes::TagNotFound).AddParameter("0x06");
        }
        *m_trace << "0x06 OID tag found" << std::endl;
        // A template may end after its identifier; objects then stays empty.
        while (!content.empty()) {
            ByteString object;
            ReadDataObject(content, tag, length, object);
            extension.objects.emplace_back(tag, object);
        }
        m_extensions.push_back(std::move(extension));
    } while (!buffer.empty());
}
