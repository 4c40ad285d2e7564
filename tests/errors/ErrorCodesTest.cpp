/*
 * Pins error names to their numbers and English texts for the library's exception types. Each test
 * walks a table that puts the value of a name beside the number and text written out, builds an
 * exception from that value and asks it for its English message. In these tables the numbers from
 * 9 on belong to one module and repeat between modules, while the lower ones are shared. A code
 * without a row is not checked, so a new code needs a row here to be held to its number.
 */
#include <gtest/gtest.h>

#include <string>

#include "errors/ExceptionTmpl.h"

using namespace halvern;

namespace {

// Gives every exception type a plain function of the same signature, so one table can mix rows of
// different types. Exception must be constructible from a file name, a line and a code, and its
// GetMessage must take a language.
template <typename Exception>
std::string EnglishOf(int code)
{
    // No values are passed for the placeholders, so they show up as <missing!> in the expected
    // texts. The file name and line only satisfy the constructor. The text is returned by value
    // because the exception is a temporary that ends with this statement.
    return Exception("Origin.cpp", 1, code).GetMessage(LanguageEnglish);
}

// One row of the table. code comes from the named constant and number is written out by hand;
// keeping both is what makes a renumbered name visible. englishOf must belong to the same module
// as code, because equal numbers mean different failures elsewhere.
struct NamedCode {
    std::string (*englishOf)(int code);
    int code;
    int number;
    const char* english;
};

} // namespace

// Stored messages and the translations know a failure by its number: every name keeps the
// number and the text it had when the tables held bare numbers.
TEST(ErrorCodes, EveryNameKeepsItsNumberAndText)
{
    using Cert = CCVCertErrorCodes;
    using Key = CKeyHolderErrorCodes;
    using Date = CCVDateErrorCodes;
    using Token = CTokenErrorCodes;
    // The module is chosen by the function, not by the number. For 11, cert gives "Not enough
    // bytes in buffer or data object length invalid." while key gives "The generated signature is
    // wrong."
    const auto cert = &EnglishOf<CCVCertException>;
    const auto key = &EnglishOf<CKeyHolderException>;
    const auto date = &EnglishOf<CCVDateException>;
    const auto token = &EnglishOf<CTokenException>;
    // Texts are compared to the letter, so a change to a message has to be made here as well. A
    // text with several values shows <missing!> once for each of them, as the date format does
    // three times.
    const NamedCode cases[] = {
        {cert, Cert::TagNotFound, 9, "The certificate tag <missing!> not found."},
        {cert, Cert::BytesLeftOver, 10, "The buffer isn't empty, <missing!> byte(s) still available."},
        {cert, Cert::NotEnoughBytes, 11, "Not enough bytes in buffer or data object length invalid."},
        {cert, Cert::InvalidOid, 12, "The OID of the <missing!> isn't valid."},
        {key, Key::PublicKeyNotLoaded, 9, "The public key was not loaded."},
        {key, Key::PrivateKeyNotLoaded, 10, "The private key was not loaded."},
        {key, Key::WrongSignature, 11, "The generated signature is wrong."},
        {key, Key::KeyLengthUnfitForHash, 12,
         "Key length and HASH algorithm doesn't match. HASH:<missing!> Key length:<missing!>bits"},
        {key, Key::CryptoLibraryFailure, 13, "CRYPTOPP: <missing!>"},
        {key, Key::DomainParametersUnknown, 14, "This object doesn't know the domain parameter."},
        {key, Key::TagNotFound, 15, "The certificate tag <missing!> not found."},
        {key, Key::InvalidOid, 16, "The OID of the <missing!> isn't valid."},
        {key, Key::InvalidAlgorithmOid, 17, "The algorithm OID isn't valid."},
        {key, Key::InvalidKeyLength, 18, "The key length isn't valid."},
        {key, Key::BytesLeftOver, 19, "The buffer isn't empty, <missing!> byte(s) still available."},
        {key, Key::DomainParametersPresent, 20, "Can't set the domain parameters, they are already available."},
        {key, Key::UnknownAlgorithm, 21, "The algorithm type is unknown <missing!>"},
        {date, Date::InvalidSize, 9, "Invalid size of elment date."},
        {date, Date::UnexpectedFormat, 10,
         "Date format unexpected. (yy:mm:dd) <missing!>:<missing!>:<missing!>"},
        {date, Date::NotAGregorianDate, 11, "The date isn't a valid gregorian date."},
        {token, Token::ModuleNotLoaded, 9, "The PKCS#11 module <missing!> cannot be loaded."},
        {token, Token::InvalidUri, 10, "The key reference <missing!> is not a valid PKCS#11 URI: <missing!>."},
        {token, Token::TokenAbsent, 11, "The token <missing!> is not present."},
        {token, Token::WrongPin, 12, "The PIN of token <missing!> is wrong."},
        {token, Token::WrongPinTriesCounted, 13,
         "The PIN of token <missing!> is wrong; the token counts the failed tries."},
        {token, Token::WrongPinFinalTry, 14,
         "The PIN of token <missing!> is wrong; one try is left before it locks."},
        {token, Token::PinLocked, 15,
         "The PIN of token <missing!> is locked; the security officer must unlock it."},
        {token, Token::KeyAbsent, 16, "The token <missing!> holds no key <missing!>."},
        {token, Token::KeyCannotSign, 17, "The key <missing!> on token <missing!> is not allowed to sign."},
        {token, Token::MechanismUnsupported, 18,
         "The token <missing!> does not support the mechanism <missing!>."},
        {token, Token::KeyCannotBeMade, 19, "The token <missing!> cannot make a key <missing!>."},
        {token, Token::LabelTaken, 20,
         "The token <missing!> already holds a key <missing!>. Give the new key another label, or remove that key "
         "from the token if nothing uses it (for example with p11tool --login --delete and its URI)."},
        {token, Token::KeyUnfitForAlgorithm, 21,
         "The key <missing!> on token <missing!> does not fit the algorithm <missing!>."},
        {token, Token::TokenRefused, 22, "The token <missing!> refused <missing!> (PKCS#11 error <missing!>)."},
        {token, Token::NoPin, 23, "No PIN was given for token <missing!>."},
        {token, Token::PublicKeyObjectAbsent, 24,
         "The token <missing!> holds the private key <missing!> but not its public key object."},
        {token, Token::PinFileAbsent, 25, "The PIN file <missing!> does not exist."},
        {token, Token::PinFileUnreadable, 26, "The PIN file <missing!> cannot be read: <missing!>."},
        {token, Token::PinDescriptorNotOpen, 27,
         "The file descriptor <missing!> given for the PIN is not open for reading."},
        {token, Token::PinDescriptorUnreadable, 28,
         "The PIN cannot be read from file descriptor <missing!>: <missing!>."},
    };
    // Both checks use EXPECT, so one bad row does not hide the others. The message is looked up by
    // the name's value: if a name moved from 11 to 12, the first check would fail, and the second
    // would compare the text now found under 12.
    for (const NamedCode& c : cases) {
        EXPECT_EQ(c.code, c.number) << c.english;
        EXPECT_EQ(c.englishOf(c.code), c.english) << c.number;
    }
}

// The codes below 9 come from the table every module shares.
TEST(ErrorCodes, TheSharedCodesKeepTheirNumbers)
{
    // The numbers run from 1 to 6 and go on with 8, so a row counts by its own number and not by
    // its place in the table.
    const struct {
        int code;
        int number;
        const char* english;
    } cases[] = {
        {BaseErrorCodes::Unknown, 1, "An unknown error occured"},
        {BaseErrorCodes::Aborted, 2, "Transaction has been aborted"},
        {BaseErrorCodes::OutOfMemory, 3, "No more memory left!"},
        {BaseErrorCodes::ParameterTooLarge, 4, "Parameter size exceded"},
        {BaseErrorCodes::InvalidParameter, 5, "A parameter was invalid!"},
        {BaseErrorCodes::Unsupported, 6, "The feature <missing!>s is currently not supported."},
        {BaseErrorCodes::UnknownLogLevel, 8, "Loglevel <missing!>s is not known!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, c.number) << c.english;
        // CTokenException stands for all modules here: its own codes start at 9, so a text found
        // for a lower code, such as "No more memory left!" for 3, comes from the shared table.
        EXPECT_EQ(EnglishOf<CTokenException>(c.code), c.english) << c.number;
    }
}
