#pragma once

#include <optional>
#include <string>

#include "bytes/ByteString.h"

// The certificate description a terminal certificate refers to by its hash: who issued the
// certificate, who holds it and the terms of usage, as plain text, HTML or PDF. The fields
// are read tagged explicitly ([1] holding a UTF8String) or implicitly (0x81 holding the
// characters), as peers write either.
struct DescriptionDocument {
    std::string format; // "plain text", "HTML", "PDF", or the dotted identifier of another
    std::string issuerName;
    std::string issuerUrl;
    std::string subjectName;
    std::string subjectUrl;
    ByteString terms; // the text, or the PDF's bytes
};

// Nothing when the bytes are no certificate description.
std::optional<DescriptionDocument> DecodeDescription(const ByteString& bytes);

// The certificate description as a DER sequence, each field tagged explicitly: the names as
// UTF8String, the URLs (left out when empty) as PrintableString, the terms as UTF8String
// (plain text), IA5String (HTML) or OCTET STRING (PDF). Nothing for another format.
std::optional<ByteString> EncodeDescription(const DescriptionDocument& document);
