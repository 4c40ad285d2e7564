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

// Never a PIN among the parameters: they are shown and may be logged by a front end.
const MessageRow CTokenErrorCodes::Messages[] = {
    {9, LanguageGerman, "Das PKCS#11-Modul % kann nicht geladen werden."},
    {10, LanguageGerman, "Der Schl\xFCsselverweis % ist keine g\xFCltige PKCS#11-URI: %."},
    {11, LanguageGerman, "Das Token % ist nicht vorhanden."},
    {12, LanguageGerman, "Die PIN des Tokens % ist falsch."},
    {13, LanguageGerman, "Die PIN des Tokens % ist falsch; das Token z\xE4hlt die Fehlversuche."},
    {14, LanguageGerman, "Die PIN des Tokens % ist falsch; nur noch ein Versuch, dann wird sie gesperrt."},
    {15, LanguageGerman, "Die PIN des Tokens % ist gesperrt; der Sicherheitsbeauftragte muss sie entsperren."},
    {16, LanguageGerman, "Das Token % enth\xE4lt keinen Schl\xFCssel %."},
    {17, LanguageGerman, "Der Schl\xFCssel % auf dem Token % darf nicht signieren."},
    {18, LanguageGerman, "Das Token % unterst\xFCtzt den Mechanismus % nicht."},
    {19, LanguageGerman, "Das Token % kann keinen Schl\xFCssel % erzeugen."},
    {20, LanguageGerman, "Auf dem Token % gibt es schon einen Schl\xFCssel %. Geben Sie dem neuen Schl\xFCssel eine "
                         "andere Bezeichnung, oder entfernen Sie jenen Schl\xFCssel vom Token, wenn nichts ihn verwendet "
                         "(zum Beispiel mit p11tool --login --delete und seiner URI)."},
    {21, LanguageGerman, "Der Schl\xFCssel % auf dem Token % passt nicht zum Algorithmus %."},
    {22, LanguageGerman, "Das Token % hat % abgelehnt (PKCS#11-Fehler %)."},
    {23, LanguageGerman, "F\xFCr das Token % wurde keine PIN angegeben."},
    {24, LanguageGerman, "Das Token % enth\xE4lt den privaten Schl\xFCssel %, aber kein Objekt mit seinem \xF6" "ffentlichen Schl\xFCssel."},
    {25, LanguageGerman, "Die PIN-Datei % existiert nicht."},
    {26, LanguageGerman, "Die PIN-Datei % kann nicht gelesen werden: %."},
    {27, LanguageGerman, "Der f\xFCr die PIN angegebene Dateideskriptor % ist nicht zum Lesen ge\xF6" "ffnet."},
    {28, LanguageGerman, "Die PIN kann nicht aus dem Dateideskriptor % gelesen werden: %."},
    {9, LanguageEnglish, "The PKCS#11 module % cannot be loaded."},
    {10, LanguageEnglish, "The key reference % is not a valid PKCS#11 URI: %."},
    {11, LanguageEnglish, "The token % is not present."},
    {12, LanguageEnglish, "The PIN of token % is wrong."},
    {13, LanguageEnglish, "The PIN of token % is wrong; the token counts the failed tries."},
    {14, LanguageEnglish, "The PIN of token % is wrong; one try is left before it locks."},
    {15, LanguageEnglish, "The PIN of token % is locked; the security officer must unlock it."},
    {16, LanguageEnglish, "The token % holds no key %."},
    {17, LanguageEnglish, "The key % on token % is not allowed to sign."},
    {18, LanguageEnglish, "The token % does not support the mechanism %."},
    {19, LanguageEnglish, "The token % cannot make a key %."},
    {20, LanguageEnglish, "The token % already holds a key %. Give the new key another label, or remove that key "
                          "from the token if nothing uses it (for example with p11tool --login --delete and its URI)."},
    {21, LanguageEnglish, "The key % on token % does not fit the algorithm %."},
    {22, LanguageEnglish, "The token % refused % (PKCS#11 error %)."},
    {23, LanguageEnglish, "No PIN was given for token %."},
    {24, LanguageEnglish, "The token % holds the private key % but not its public key object."},
    {25, LanguageEnglish, "The PIN file % does not exist."},
    {26, LanguageEnglish, "The PIN file % cannot be read: %."},
    {27, LanguageEnglish, "The file descriptor % given for the PIN is not open for reading."},
    {28, LanguageEnglish, "The PIN cannot be read from file descriptor %: %."},
    {0, 0, nullptr},
};

} // namespace halvern
