#pragma once

#include <string>
#include <vector>

// The program's string table, entries 129 to 148.
constexpr int IDS_CAPTION = 129;
constexpr int IDS_EFFECTIVE_NOT_BEFORE_EXPIRY = 130;
constexpr int IDS_YEAR_BEFORE_2000 = 131;
constexpr int IDS_LINK_EFFECTIVE_AFTER_CVCA_EXPIRY = 132;
constexpr int IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE = 133;
constexpr int IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY = 134;
constexpr int IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY = 135;
constexpr int IDS_DV_EFFECTIVE_BEFORE_CVCA_EFFECTIVE = 136;
constexpr int IDS_IS_EXPIRY_AFTER_DV_EXPIRY = 137;
constexpr int IDS_IS_EFFECTIVE_AFTER_DV_EXPIRY = 138;
constexpr int IDS_IS_EFFECTIVE_BEFORE_DV_EFFECTIVE = 139;
constexpr int IDS_NO_ISSUER_KEY = 140;
constexpr int IDS_DV_GENERATE_FAILED = 141;
constexpr int IDS_LINK_GENERATE_FAILED = 142;
constexpr int IDS_CVCA_GENERATE_FAILED = 143;
constexpr int IDS_IS_GENERATE_FAILED = 144;
constexpr int IDS_CANNOT_LOAD_FILE = 146;
constexpr int IDS_KEY_TYPE_MISMATCH = 147;
constexpr int IDS_GENERATE_FOR_REQUEST = 148;

// The text of an entry; empty for an unknown number.
std::string LoadString(int id);
// The text with each "%s" filled, in order, with the arguments.
std::string FormatString(int id, const std::vector<std::string>& arguments);
