/*
 * Moves one value at a time between a control and a caller's variable, in the direction m_saving
 * selects: saving reads through the front end's primitives, otherwise the variable is written out.
 * Number and Serial can also refuse what was typed, while MaxChars and Range test a value only
 * when saving; a refusal shows a prompt on the control and returns false. The two tests look at
 * the variable, not the control, so a page has to run the exchange that fills it first.
 */
#include "issuing/frontend/DataExchange.h"

#include <cctype>
#include <limits>

#include "config/SerialText.h"
#include "text/DisplayLanguage.h"

namespace {

// An unsigned decimal with optional surrounding blanks, as the edit fields accept it.
bool ParseUnsigned(const std::string& text, std::uint32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Testing after each digit keeps number below 2^32 before the next multiplication, so the
        // 64-bit sum cannot overflow. 4294967295 passes; 4294967296 is refused at its last digit.
        if (number > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Blank text has no digits, and "-5" or "12 3" leaves characters over. value is written only
    // past this point, so a refused text leaves the caller's number as it was.
    if (digits == 0 || i != text.size())
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

// The length of the UTF-8 sequence that begins with lead; 0 when no sequence begins so.
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms of
    // ASCII, so none of them starts a character.
    if (lead >= 0xC2 && lead < 0xE0)
        return 2;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    if (lead >= 0xF0 && lead < 0xF5)
        return 4;
    return 0;
}

// The number of characters of a text: the code points of UTF-8, and one per byte for a
// text that is not UTF-8 (an 8-bit text from a received file).
std::size_t CharacterCount(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
        // One bad or cut-off sequence makes the whole text count by bytes, including characters
        // already counted. The bytes E9 74 announce three bytes but hold two, so the result is 2;
        // C3 A9 gives 1.
        if (length == 0 || i + length > text.size())
            return text.size();
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return text.size();
        i += length;
    }
    return characters;
}

} // namespace

std::string DataExchange::MaxCharsPrompt(int max, const char* field)
{
    return TranslateFilled("Please enter no more than %1 characters for the %2.", {std::to_string(max), Translate(field)});
}

std::string DataExchange::NumberPrompt()
{
    return Translate("Please enter a positive integer.");
}

std::string DataExchange::RangePrompt(std::uint32_t min, std::uint32_t max)
{
    return TranslateFilled("Please enter an integer between %1 and %2.", {std::to_string(min), std::to_string(max)});
}

bool DataExchange::Text(int id, std::string& value)
{
    if (m_saving)
        value = ReadText(id);
    else
        WriteText(id, value);
    return true;
}

bool DataExchange::MaxChars(int id, const std::string& value, int max, const char* field)
{
    // max must not be negative: the cast would turn -1 into the largest size and let every text
    // pass.
    if (m_saving && CharacterCount(value) > static_cast<std::size_t>(max)) {
        Prompt(id, MaxCharsPrompt(max, field));
        return false;
    }
    return true;
}

bool DataExchange::Number(int id, std::uint32_t& value)
{
    if (!m_saving) {
        WriteText(id, std::to_string(value));
        return true;
    }
    if (!ParseUnsigned(ReadText(id), value)) {
        Prompt(id, NumberPrompt());
        return false;
    }
    return true;
}

bool DataExchange::Serial(int id, std::uint32_t& value, std::uint8_t& digits)
{
    if (!m_saving) {
        WriteText(id, FormatSerial(value, digits));
        return true;
    }
    // Number goes first so that the digits are taken only from text that parsed. The value alone
    // would lose leading zeros, since 00042 parses to 42.
    if (!Number(id, value))
        return false;
    digits = SerialDigits(ReadText(id));
    return true;
}

bool DataExchange::Range(int id, std::uint32_t value, std::uint32_t min, std::uint32_t max)
{
    if (m_saving && (value < min || value > max)) {
        Prompt(id, RangePrompt(min, max));
        return false;
    }
    return true;
}

bool DataExchange::ListIndex(int id, int& index)
{
    if (m_saving)
        index = ReadListIndex(id);
    else
        WriteListIndex(id, index);
    return true;
}

bool DataExchange::ListText(int id, std::string& text)
{
    if (m_saving)
        text = ReadListText(id);
    else
        SelectListText(id, text);
    return true;
}

bool DataExchange::Check(int id, bool& value)
{
    if (m_saving)
        value = ReadCheck(id);
    else
        WriteCheck(id, value);
    return true;
}

bool DataExchange::Radio(int firstId, int& index)
{
    if (m_saving)
        index = ReadRadio(firstId);
    else
        WriteRadio(firstId, index);
    return true;
}

bool DataExchange::Date(int id, std::int64_t& timestamp)
{
    if (m_saving)
        timestamp = ReadDate(id);
    else
        WriteDate(id, timestamp);
    return true;
}
