#pragma once

#include <cstddef>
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

// The fields of a certificate description that hold texts, as a fault names them.
enum class DescriptionField { IssuerName, IssuerUrl, SubjectName, SubjectUrl, Terms };

// Why a certificate description cannot be written.
struct DescriptionFault {
    enum class Kind {
        NotUtf8,          // position: the offset of the first byte that begins no UTF-8 character
        ControlCharacter, // a name or URL holds a control or direction character
        DoesNotFit,       // the field's string type cannot hold the character
        NotPdf,           // PDF terms that do not begin with "%PDF-"
    };
    Kind kind = Kind::NotUtf8;
    DescriptionField field = DescriptionField::IssuerName;
    char32_t character = 0;
    std::size_t position = 0;    // NotUtf8: byte offset from 0; otherwise character number from 1
    const char* stringType = ""; // DoesNotFit: "PrintableString" or "IA5String"
};

// The first fault of a document in the order of its fields: every text is UTF-8; names and
// URLs hold no control or direction character (IsControlOrDirectionCharacter); each text
// fits its string type (URLs PrintableString: letters, digits, space and '()+,-./:=?;
// HTML terms IA5String: ASCII); PDF terms begin with "%PDF-". Nothing when it can be written.
std::optional<DescriptionFault> CheckDescription(const DescriptionDocument& document);

// Nothing when the bytes are no certificate description. Texts are taken as they stand.
std::optional<DescriptionDocument> DecodeDescription(const ByteString& bytes);

// The certificate description as a DER sequence, each field tagged explicitly: the names as
// UTF8String, the URLs (left out when empty) as PrintableString, the terms as UTF8String
// (plain text), IA5String (HTML) or OCTET STRING (PDF). Nothing for another format and for
// a document that CheckDescription finds a fault in.
std::optional<ByteString> EncodeDescription(const DescriptionDocument& document);
