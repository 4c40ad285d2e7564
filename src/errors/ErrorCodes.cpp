/*
 * Holds the German and English message templates that the module exceptions look up by code. When
 * an exception is thrown, ExceptionTmpl picks the rows of its code from its own module's table and
 * turns to the base table if there are none. Each % stands for a parameter, and both languages of
 * a code take the same parameters in the same order, so a changed text must keep them. That order
 * differs between codes: KeyAbsent takes token then key, KeyCannotSign key then token. A literal
 * such as "\xF6" "ffnet" is split because f would otherwise be read as another hexadecimal digit
 * of the escape.
 */
#include "errors/ErrorCodes.h"

// German texts are Windows-1252: \xFC is u-umlaut, \xE4 a-umlaut, \xF6 o-umlaut.
namespace halvern {

// Seven codes in two languages make the 14 rows of RowCount; there is no row for code 7. Unlike
// the module tables, this one has no closing null row, so its length must come from RowCount and
// not from a scan for the end. A fifteenth row does not compile until RowCount is raised, while a
// RowCount that is too high leaves zeroed rows at the end. These texts serve every module: a
// CCVDateException with code 3 finds nothing in its own table and gets the OutOfMemory rows from
// here.
const MessageRow BaseErrorCodes::Messages[BaseErrorCodes::RowCount] = {
    {Unknown, LanguageGerman, "Ein unbekannter Fehler ist aufgetreten"},
    {Aborted, LanguageGerman, "Der Vorgang wurde abgebrochen"},
    {OutOfMemory, LanguageGerman, "Der Arbeitsspeicher ist voll!"},
    {ParameterTooLarge, LanguageGerman, "Der Parameter ist zu gross!"},
    {InvalidParameter, LanguageGerman, "Ein Parameter war ungueltig!"},
    {Unsupported, LanguageGerman, "Die Funktion %s wird in dieser Version nicht unterstuetzt."},
    {UnknownLogLevel, LanguageGerman, "Der Loglevel %s ist unbekannt!"},
    {Unknown, LanguageEnglish, "An unknown error occured"},
    {Aborted, LanguageEnglish, "Transaction has been aborted"},
    {OutOfMemory, LanguageEnglish, "No more memory left!"},
    {ParameterTooLarge, LanguageEnglish, "Parameter size exceded"},
    {InvalidParameter, LanguageEnglish, "A parameter was invalid!"},
    {Unsupported, LanguageEnglish, "The feature %s is currently not supported."},
    {UnknownLogLevel, LanguageEnglish, "Loglevel %s is not known!"},
};

// The last row, with its null text, ends the table: ExceptionTmpl passes the largest size_t as the
// length, so without that row the scan would run past the array. New rows go above it. For
// example, code 9 picks the two TagNotFound rows, and AddParameter("0x42") turns the English one
// into "The certificate tag 0x42 not found." Give a new code both languages, because a single row
// found here already keeps the lookup from turning to the base table.
const MessageRow CCVCertErrorCodes::Messages[] = {
    {TagNotFound, LanguageGerman, "Der Zertifikats-Tag % konnte nicht gefunden werden."},
    {BytesLeftOver, LanguageGerman, "Es sind noch % Byte(s) nach der Verarbeitung im Puffer vorhanden."},
    {NotEnoughBytes, LanguageGerman, "Nicht gen\xFCgend Bytes im Puffer vorhanden oder Data Objekt l\xE4nge ung\xFCltig."},
    {InvalidOid, LanguageGerman, "Die OID des % ist nicht g\xFCltig."},
    {TagNotFound, LanguageEnglish, "The certificate tag % not found."},
    {BytesLeftOver, LanguageEnglish, "The buffer isn't empty, % byte(s) still available."},
    {NotEnoughBytes, LanguageEnglish, "Not enough bytes in buffer or data object length invalid."},
    {InvalidOid, LanguageEnglish, "The OID of the % isn't valid."},
    {0, 0, nullptr},
};

// Some failures share their wording with the CCVCert table but not their number: TagNotFound is 15
// here and 9 there, so a code has meaning only together with its module. KeyLengthUnfitForHash
// takes the hash name first and the key length second; SHA256 and 1024 give "HASH:SHA256 Key
// length:1024bits", the unit following without a blank. CryptoLibraryFailure has no wording of its
// own beyond the prefix, so its parameter must carry the whole explanation and reads the same in
// both languages.
const MessageRow CKeyHolderErrorCodes::Messages[] = {
    {PublicKeyNotLoaded, LanguageGerman, "Der oeffentliche Schl\xFCssel wurde nicht geladen."},
    {PrivateKeyNotLoaded, LanguageGerman, "Der geheime Schl\xFCssel wurde nicht geladen."},
    {WrongSignature, LanguageGerman, "Die generierte Signatur ist falsch."},
    {KeyLengthUnfitForHash, LanguageGerman, "Schl\xFCssell\xE4nge passt nicht zu dem HASH Algorithmus. HASH:% Schl\xFCssell\xE4nge:%bits"},
    {CryptoLibraryFailure, LanguageGerman, "CRYPTOPP: %"},
    {DomainParametersUnknown, LanguageGerman, "Das Objekt kennt die Domain Parameter nicht."},
    {TagNotFound, LanguageGerman, "Der Zertifikats-Tag % konnte nicht gefunden werden."},
    {InvalidOid, LanguageGerman, "Die OID des % ist nicht g\xFCltig."},
    {InvalidAlgorithmOid, LanguageGerman, "Die Algorithmus-OID ist nicht g\xFCltig."},
    {InvalidKeyLength, LanguageGerman, "Die Schluessellaenge ist nicht g\xFCltig."},
    {BytesLeftOver, LanguageGerman, "Es sind noch % Byte(s) nach der Verarbeitung im Puffer vorhanden."},
    {DomainParametersPresent, LanguageGerman, "Domain Parameter k\xF6nnen nicht gesetzt werden, sie sind schon vorhanden."},
    {UnknownAlgorithm, LanguageGerman, "Der eingestellt Algorithmus ist unbekannt oder nicht %."},
    {PublicKeyNotLoaded, LanguageEnglish, "The public key was not loaded."},
    {PrivateKeyNotLoaded, LanguageEnglish, "The private key was not loaded."},
    {WrongSignature, LanguageEnglish, "The generated signature is wrong."},
    {KeyLengthUnfitForHash, LanguageEnglish, "Key length and HASH algorithm doesn't match. HASH:% Key length:%bits"},
    {CryptoLibraryFailure, LanguageEnglish, "CRYPTOPP: %"},
    {DomainParametersUnknown, LanguageEnglish, "This object doesn't know the domain parameter."},
    {TagNotFound, LanguageEnglish, "The certificate tag % not found."},
    {InvalidOid, LanguageEnglish, "The OID of the % isn't valid."},
    {InvalidAlgorithmOid, LanguageEnglish, "The algorithm OID isn't valid."},
    {InvalidKeyLength, LanguageEnglish, "The key length isn't valid."},
    {BytesLeftOver, LanguageEnglish, "The buffer isn't empty, % byte(s) still available."},
    {DomainParametersPresent, LanguageEnglish, "Can't set the domain parameters, they are already available."},
    {UnknownAlgorithm, LanguageEnglish, "The algorithm type is unknown %"},
    {0, 0, nullptr},
};

// UnexpectedFormat expects three parameters in the order year, month, day; the other two codes
// take none. Parameters are formatted as an output stream does by default, which shows in the
// result: the integers 24, 13 and 1 give "24:13:1", with no zero added. A single byte of type char
// or uint8_t would be printed as a character and not as a number, so convert it to int before
// passing it to AddParameter.
const MessageRow CCVDateErrorCodes::Messages[] = {
    {InvalidSize, LanguageGerman, "Unzulaessige groesse des Elements date."},
    {UnexpectedFormat, LanguageGerman, "Datum entspricht nicht dem erwarteten Format. (yy:mm:dd) %:%:%"},
    {NotAGregorianDate, LanguageGerman, "Das Datum ist kein zulaessiges gregorianisches Datum."},
    {InvalidSize, LanguageEnglish, "Invalid size of elment date."},
    {UnexpectedFormat, LanguageEnglish, "Date format unexpected. (yy:mm:dd) %:%:%"},
    {NotAGregorianDate, LanguageEnglish, "The date isn't a valid gregorian date."},
    {0, 0, nullptr},
};

// Never a PIN among the parameters: they are shown and may be logged by a front end.
const MessageRow CTokenErrorCodes::Messages[] = {
    {ModuleNotLoaded, LanguageGerman, "Das PKCS#11-Modul % kann nicht geladen werden."},
    {InvalidUri, LanguageGerman, "Der Schl\xFCsselverweis % ist keine g\xFCltige PKCS#11-URI: %."},
    {TokenAbsent, LanguageGerman, "Das Token % ist nicht vorhanden."},
    {WrongPin, LanguageGerman, "Die PIN des Tokens % ist falsch."},
    {WrongPinTriesCounted, LanguageGerman, "Die PIN des Tokens % ist falsch; das Token z\xE4hlt die Fehlversuche."},
    {WrongPinFinalTry, LanguageGerman, "Die PIN des Tokens % ist falsch; nur noch ein Versuch, dann wird sie gesperrt."},
    {PinLocked, LanguageGerman, "Die PIN des Tokens % ist gesperrt; der Sicherheitsbeauftragte muss sie entsperren."},
    {KeyAbsent, LanguageGerman, "Das Token % enth\xE4lt keinen Schl\xFCssel %."},
    {KeyCannotSign, LanguageGerman, "Der Schl\xFCssel % auf dem Token % darf nicht signieren."},
    {MechanismUnsupported, LanguageGerman, "Das Token % unterst\xFCtzt den Mechanismus % nicht."},
    {KeyCannotBeMade, LanguageGerman, "Das Token % kann keinen Schl\xFCssel % erzeugen."},
    {LabelTaken, LanguageGerman, "Auf dem Token % gibt es schon einen Schl\xFCssel %. Geben Sie dem neuen Schl\xFCssel eine "
                         "andere Bezeichnung, oder entfernen Sie jenen Schl\xFCssel vom Token, wenn nichts ihn verwendet "
                         "(zum Beispiel mit p11tool --login --delete und seiner URI)."},
    {KeyUnfitForAlgorithm, LanguageGerman, "Der Schl\xFCssel % auf dem Token % passt nicht zum Algorithmus %."},
    {TokenRefused, LanguageGerman, "Das Token % hat % abgelehnt (PKCS#11-Fehler %)."},
    {NoPin, LanguageGerman, "F\xFCr das Token % wurde keine PIN angegeben."},
    {PublicKeyObjectAbsent, LanguageGerman, "Das Token % enth\xE4lt den privaten Schl\xFCssel %, aber kein Objekt mit seinem \xF6" "ffentlichen Schl\xFCssel."},
    {PinFileAbsent, LanguageGerman, "Die PIN-Datei % existiert nicht."},
    {PinFileUnreadable, LanguageGerman, "Die PIN-Datei % kann nicht gelesen werden: %."},
    {PinDescriptorNotOpen, LanguageGerman, "Der f\xFCr die PIN angegebene Dateideskriptor % ist nicht zum Lesen ge\xF6" "ffnet."},
    {PinDescriptorUnreadable, LanguageGerman, "Die PIN kann nicht aus dem Dateideskriptor % gelesen werden: %."},
    {ModuleNotLoaded, LanguageEnglish, "The PKCS#11 module % cannot be loaded."},
    {InvalidUri, LanguageEnglish, "The key reference % is not a valid PKCS#11 URI: %."},
    {TokenAbsent, LanguageEnglish, "The token % is not present."},
    {WrongPin, LanguageEnglish, "The PIN of token % is wrong."},
    {WrongPinTriesCounted, LanguageEnglish, "The PIN of token % is wrong; the token counts the failed tries."},
    {WrongPinFinalTry, LanguageEnglish, "The PIN of token % is wrong; one try is left before it locks."},
    {PinLocked, LanguageEnglish, "The PIN of token % is locked; the security officer must unlock it."},
    {KeyAbsent, LanguageEnglish, "The token % holds no key %."},
    {KeyCannotSign, LanguageEnglish, "The key % on token % is not allowed to sign."},
    {MechanismUnsupported, LanguageEnglish, "The token % does not support the mechanism %."},
    {KeyCannotBeMade, LanguageEnglish, "The token % cannot make a key %."},
    {LabelTaken, LanguageEnglish, "The token % already holds a key %. Give the new key another label, or remove that key "
                          "from the token if nothing uses it (for example with p11tool --login --delete and its URI)."},
    {KeyUnfitForAlgorithm, LanguageEnglish, "The key % on token % does not fit the algorithm %."},
    {TokenRefused, LanguageEnglish, "The token % refused % (PKCS#11 error %)."},
    {NoPin, LanguageEnglish, "No PIN was given for token %."},
    {PublicKeyObjectAbsent, LanguageEnglish, "The token % holds the private key % but not its public key object."},
    {PinFileAbsent, LanguageEnglish, "The PIN file % does not exist."},
    {PinFileUnreadable, LanguageEnglish, "The PIN file % cannot be read: %."},
    {PinDescriptorNotOpen, LanguageEnglish, "The file descriptor % given for the PIN is not open for reading."},
    {PinDescriptorUnreadable, LanguageEnglish, "The PIN cannot be read from file descriptor %: %."},
    {0, 0, nullptr},
};

} // namespace halvern
