#include "errors/ErrorCodes.h"

// German texts are Windows-1252: \xFC is u-umlaut, \xE4 a-umlaut, \xF6 o-umlaut.
namespace halvern {

const MessageRow BaseErrorCodes::Messages[BaseErrorCodes::RowCount] = {
    {1, LanguageGerman, "Ein unbekannter Fehler ist aufgetreten"},
    {2, LanguageGerman, "Der Vorgang wurde abgebrochen"},
    {3, LanguageGerman, "Der Arbeitsspeicher ist voll!"},
    {4, LanguageGerman, "Der Parameter ist zu gross!"},
    {5, LanguageGerman, "Ein Parameter war ungueltig!"},
    {6, LanguageGerman, "Die Funktion %s wird in dieser Version nicht unterstuetzt."},
    {8, LanguageGerman, "Der Loglevel %s ist unbekannt!"},
    {1, LanguageEnglish, "An unknown error occured"},
    {2, LanguageEnglish, "Transaction has been aborted"},
    {3, LanguageEnglish, "No more memory left!"},
    {4, LanguageEnglish, "Parameter size exceded"},
    {5, LanguageEnglish, "A parameter was invalid!"},
    {6, LanguageEnglish, "The feature %s is currently not supported."},
    {8, LanguageEnglish, "Loglevel %s is not known!"},
};

const MessageRow CCVCertErrorCodes::Messages[] = {
    {9, LanguageGerman, "Der Zertifikats-Tag % konnte nicht gefunden werden."},
    {10, LanguageGerman, "Es sind noch % Byte(s) nach der Verarbeitung im Puffer vorhanden."},
    {11, LanguageGerman, "Nicht gen\xFCgend Bytes im Puffer vorhanden oder Data Objekt l\xE4nge ung\xFCltig."},
    {12, LanguageGerman, "Die OID des % ist nicht g\xFCltig."},
    {9, LanguageEnglish, "The certificate tag % not found."},
    {10, LanguageEnglish, "The buffer isn't empty, % byte(s) still available."},
    {11, LanguageEnglish, "Not enough bytes in buffer or data object length invalid."},
    {12, LanguageEnglish, "The OID of the % isn't valid."},
    {0, 0, nullptr},
};

const MessageRow CKeyHolderErrorCodes::Messages[] = {
    {9, LanguageGerman, "Der oeffentliche Schl\xFCssel wurde nicht geladen."},
    {10, LanguageGerman, "Der geheime Schl\xFCssel wurde nicht geladen."},
    {11, LanguageGerman, "Die generierte Signatur ist falsch."},
    {12, LanguageGerman, "Schl\xFCssell\xE4nge passt nicht zu dem HASH Algorithmus. HASH:% Schl\xFCssell\xE4nge:%bits"},
    {13, LanguageGerman, "CRYPTOPP: %"},
    {14, LanguageGerman, "Das Objekt kennt die Domain Parameter nicht."},
    {15, LanguageGerman, "Der Zertifikats-Tag % konnte nicht gefunden werden."},
    {16, LanguageGerman, "Die OID des % ist nicht g\xFCltig."},
    {17, LanguageGerman, "Die Algorithmus-OID ist nicht g\xFCltig."},
    {18, LanguageGerman, "Die Schluessellaenge ist nicht g\xFCltig."},
    {19, LanguageGerman, "Es sind noch % Byte(s) nach der Verarbeitung im Puffer vorhanden."},
    {20, LanguageGerman, "Domain Parameter k\xF6nnen nicht gesetzt werden, sie sind schon vorhanden."},
    {21, LanguageGerman, "Der eingestellt Algorithmus ist unbekannt oder nicht %."},
    {9, LanguageEnglish, "The public key was not loaded."},
    {10, LanguageEnglish, "The private key was not loaded."},
    {11, LanguageEnglish, "The generated signature is wrong."},
    {12, LanguageEnglish, "Key length and HASH algorithm doesn't match. HASH:% Key length:%bits"},
    {13, LanguageEnglish, "CRYPTOPP: %"},
    {14, LanguageEnglish, "This object doesn't know the domain parameter."},
    {15, LanguageEnglish, "The certificate tag % not found."},
    {16, LanguageEnglish, "The OID of the % isn't valid."},
    {17, LanguageEnglish, "The algorithm OID isn't valid."},
    {18, LanguageEnglish, "The key length isn't valid."},
    {19, LanguageEnglish, "The buffer isn't empty, % byte(s) still available."},
    {20, LanguageEnglish, "Can't set the domain parameters, they are already available."},
    {21, LanguageEnglish, "The algorithm type is unknown %"},
    {0, 0, nullptr},
};

const MessageRow CCVDateErrorCodes::Messages[] = {
    {9, LanguageGerman, "Unzulaessige groesse des Elements date."},
    {10, LanguageGerman, "Datum entspricht nicht dem erwarteten Format. (yy:mm:dd) %:%:%"},
    {11, LanguageGerman, "Das Datum ist kein zulaessiges gregorianisches Datum."},
    {9, LanguageEnglish, "Invalid size of elment date."},
    {10, LanguageEnglish, "Date format unexpected. (yy:mm:dd) %:%:%"},
    {11, LanguageEnglish, "The date isn't a valid gregorian date."},
    {0, 0, nullptr},
};

} // namespace halvern
