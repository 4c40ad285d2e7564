#pragma once

#include "codec/TerminalType.h"

// Dialogs of the four pages and the ids of their controls.

constexpr int IDD_CVCA_PAGE = 130;
constexpr int IDD_LINK_PAGE = 131;
constexpr int IDD_DV_PAGE = 132;
constexpr int IDD_IS_PAGE = 133;

constexpr int IDC_ALGORITHM = 1004;          // CVCA page: algorithm list
constexpr int IDC_KEY_SIZE = 1005;           // CVCA and link pages: key size list
constexpr int IDC_COUNTRY = 1006;            // every page: country list
constexpr int IDC_MNEMONIC = 1008;           // every page: mnemonic edit
constexpr int IDC_SERIAL = 1009;             // every page: serial number edit
constexpr int IDC_SERIAL_SPIN = 1010;        // every page: spin button of the serial number
constexpr int IDC_IMPORT_CVCA_CERT = 1014;   // CVCA page: "Import CVCA certificate..."
constexpr int IDC_IMPORT_IS_CERT = 1015;     // IS page: "Import IS Certificate"
constexpr int IDC_PRIVATE_KEY_PATH = 1016;   // CVCA page: private key path (read-only)
constexpr int IDC_IMPORT_PRIVATE_KEY = 1017; // CVCA page: "Import..."
constexpr int IDC_GENERATE = 1018;           // every page: the generate button
constexpr int IDC_EFFECTIVE_DATE = 1019;     // every page: effective date picker
constexpr int IDC_EXPIRY_DATE = 1020;        // every page: expiry date picker
constexpr int IDC_ACCESS_DG3 = 1021;         // every page: "Data Group 3"
constexpr int IDC_ACCESS_DG4 = 1022;         // every page: "Data Group 4"
constexpr int IDC_ISSUER_ALGORITHM = 1024;   // link, DV, IS pages: issuer's algorithm (static)
constexpr int IDC_ISSUER_KEY_SIZE = 1025;    // link, DV, IS pages: issuer's key size (static)
constexpr int IDC_CAR = 1026;                // link, DV, IS pages: CAR (static)
constexpr int IDC_ISSUER_EFFECTIVE = 1027;   // link, DV, IS pages: issuer's effective date (static)
constexpr int IDC_ISSUER_EXPIRY = 1028;      // link, DV, IS pages: issuer's expiry date (static)
constexpr int IDC_ISSUER_KEY_FILE = 1029;    // link, DV, IS pages: issuer's key file name (static)
constexpr int IDC_NEW_ALGORITHM = 1030;      // link page: algorithm of the new key
constexpr int IDC_DOMESTIC_DV = 1031;        // DV page: radio "Domestic DV" (first of the group)
constexpr int IDC_FOREIGN_DV = 1032;         // DV page: radio "Foreign DV"
constexpr int IDC_DV_REQUEST = 1033;         // DV page: "Generate DV Request"
constexpr int IDC_DV_FROM_REQUEST = 1034;    // DV page: "Generate DV Cert. from Request"
constexpr int IDC_IMPORT_DV_CERT = 1035;     // DV page: "Import DV Certificate..."
constexpr int IDC_IS_REQUEST = 1036;         // IS page: "Generate IS Request"
constexpr int IDC_IS_FROM_REQUEST = 1037;    // IS page: "Generate IS Cert. from Request"
constexpr int IDC_DV_IMPORT_KEY = 1038;      // DV page: "Import Private Key"
constexpr int IDC_IS_IMPORT_KEY = 1039;      // IS page: "Import Private Key"
constexpr int IDC_LINK_DOMAIN_PARAMETERS = 1040; // link page: check box "Domain parameters always"
constexpr int IDC_KEY_TOKEN = 1041;          // every page: token label or PKCS#11 URI of new keys (empty: files)
constexpr int IDC_TERMINAL_TYPE = 1042;      // CVCA page: terminal type list; DV, IS pages: the type (static)
constexpr int IDC_CURRENT_TRUST_POINT = 1058; // CVCA page: the current trust point's CHR (static)
constexpr int IDC_DESC_TERMS = 1043;         // terminal page of AT, ST: terms of usage file of the description
constexpr int IDC_DESC_ISSUER_NAME = 1044;   // terminal page of AT, ST: issuer's name in the description
constexpr int IDC_DESC_ISSUER_URL = 1045;    // terminal page of AT, ST: issuer's URL in the description
constexpr int IDC_DESC_SUBJECT_NAME = 1046;  // terminal page of AT, ST: subject's name in the description
constexpr int IDC_DESC_SUBJECT_URL = 1047;   // terminal page of AT, ST: subject's URL in the description
constexpr int IDC_SECTOR_KEY1 = 1048;        // terminal page of AT, ST: first sector public key file
constexpr int IDC_SECTOR_KEY2 = 1049;        // terminal page of AT, ST: second sector public key file
constexpr int IDC_REQUEST_FULL_FORM = 1050;  // DV, IS pages: requests carry the issuer's CAR and the domain parameters
constexpr int IDC_SEND_TO_SERVICE = 1070;    // DV, IS pages: "Send request to service..."

// DV and IS pages of AT and ST hierarchies, and the CVCA and link pages: one check box per
// right of the type, after the first id, 64 ids per type.
constexpr int IDC_RIGHT_FIRST = 1100;
constexpr int RightControlId(TerminalType type, int bit)
{
    return IDC_RIGHT_FIRST + 64 * static_cast<int>(type) + bit;
}
