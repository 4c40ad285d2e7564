#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One line of a settings file. The text is kept verbatim; whether the line is a section
// header or a key line, and its name, key and value, are worked out from the text when
// first asked for and remembered until the text changes.
//
// Reading rules: blanks around names and values and a comment after a number sign are
// not part of them; a double quote starts or ends a quoted stretch (where # is plain
// text); outside quotes a backslash makes the next character plain text.
class CConfigLine {
public:
    explicit CConfigLine(std::string text);
    CConfigLine(const CConfigLine&) = default;
    CConfigLine(CConfigLine&&) = default;
    CConfigLine& operator=(const CConfigLine&) = default;
    CConfigLine& operator=(CConfigLine&&) = default;
    virtual ~CConfigLine() = default;

    const std::string& Text() const { return m_text; }

    // "[name]", after blanks and comment are set aside.
    bool IsSection() const { return Parsed().IsSection; }
    const std::string& Section() const { return Parsed().Section; }
    // "key = value": a line that is not a header, with an equals sign outside quotes.
    bool IsKey() const { return Parsed().IsKey; }
    const std::string& Key() const { return Parsed().Key; }
    const std::string& Value() const { return Parsed().Value; }

    // Replaces the value of a key line in its text, as given; the key with its spacing,
    // the blanks around the value and a comment stay.
    void SetValue(const std::string& value);

    // The form of text that the reading rules turn back into text: backslash before
    // backslash, double quote and number sign, and leading or trailing blanks in quotes.
    // Text without these characters is its own form.
    static std::string Escape(const std::string& text);

    // The number at the start of text: leading blanks, an optional sign, then decimal
    // digits up to the first other character; no digits give 0. Out of range saturates.
    static std::int64_t ParseInteger(const std::string& text);

private:
    struct Parts {
        bool IsSection = false;
        std::string Section;
        bool IsKey = false;
        std::string Key;
        std::string Value;
    };

    const Parts& Parsed() const;

    std::string m_text;
    mutable std::optional<Parts> m_parts;
};
