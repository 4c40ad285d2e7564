/*
 * Keeps one table of terminal rights and answers from it by type, by option name and as bit masks.
 * A bit number means something only together with its type: bit 0 is a fingerprint read for one
 * type and age verification for another. RightsOf filters the table, GrantableRights and
 * RightOptions build on that list, and RightByOption searches the table directly. RightsMask works
 * from the length InfoOf gives instead, so table and length must agree: bits 0 to 5 for the
 * one-byte types, 0 to 37 for the five-byte type.
 */
#include "codec/TerminalRights.h"

#include <algorithm>
#include <iterator>

namespace {

using T = TerminalType;
using G = RightGroup;

// Bits and names as cvc-create sets them: each switch was given alone and its bit read
// from the certificate made.
const TerminalRight Rights[] = {
    {T::InspectionSystem, 0, "read-finger", "Read DG 3 (Fingerprint)", G::Read},
    {T::InspectionSystem, 1, "read-iris", "Read DG 4 (Iris)", G::Read},
    {T::InspectionSystem, 2, "is-rfu2", "Reserved bit 2", G::Reserved},
    {T::InspectionSystem, 3, "is-rfu3", "Reserved bit 3", G::Reserved},
    {T::InspectionSystem, 4, "is-rfu4", "Reserved bit 4", G::Reserved},
    {T::InspectionSystem, 5, "read-eid", "Read access to the eID application (deprecated)", G::Reserved},

    {T::AuthenticationTerminal, 0, "verify-age", "Age verification", G::Functions},
    {T::AuthenticationTerminal, 1, "verify-community", "Community ID verification", G::Functions},
    {T::AuthenticationTerminal, 2, "rid", "Restricted identification", G::Functions},
    {T::AuthenticationTerminal, 3, "privileged", "Privileged terminal", G::Functions},
    {T::AuthenticationTerminal, 4, "can-allowed", "CAN allowed", G::Functions},
    {T::AuthenticationTerminal, 5, "pin-management", "PIN management", G::Functions},
    {T::AuthenticationTerminal, 6, "install-cert", "Install certificate", G::Functions},
    {T::AuthenticationTerminal, 7, "install-qual-cert", "Install qualified certificate", G::Functions},
    {T::AuthenticationTerminal, 8, "read-dg1", "Read DG 1 (Document Type)", G::Read},
    {T::AuthenticationTerminal, 9, "read-dg2", "Read DG 2 (Issuing State)", G::Read},
    {T::AuthenticationTerminal, 10, "read-dg3", "Read DG 3 (Date of Expiry)", G::Read},
    {T::AuthenticationTerminal, 11, "read-dg4", "Read DG 4 (Given Names)", G::Read},
    {T::AuthenticationTerminal, 12, "read-dg5", "Read DG 5 (Family Names)", G::Read},
    {T::AuthenticationTerminal, 13, "read-dg6", "Read DG 6 (Religious/Artistic Name)", G::Read},
    {T::AuthenticationTerminal, 14, "read-dg7", "Read DG 7 (Academic Title)", G::Read},
    {T::AuthenticationTerminal, 15, "read-dg8", "Read DG 8 (Date of Birth)", G::Read},
    {T::AuthenticationTerminal, 16, "read-dg9", "Read DG 9 (Place of Birth)", G::Read},
    {T::AuthenticationTerminal, 17, "read-dg10", "Read DG 10 (Nationality)", G::Read},
    {T::AuthenticationTerminal, 18, "read-dg11", "Read DG 11 (Sex)", G::Read},
    {T::AuthenticationTerminal, 19, "read-dg12", "Read DG 12 (Optional Data)", G::Read},
    {T::AuthenticationTerminal, 20, "read-dg13", "Read DG 13", G::Read},
    {T::AuthenticationTerminal, 21, "read-dg14", "Read DG 14", G::Read},
    {T::AuthenticationTerminal, 22, "read-dg15", "Read DG 15", G::Read},
    {T::AuthenticationTerminal, 23, "read-dg16", "Read DG 16", G::Read},
    {T::AuthenticationTerminal, 24, "read-dg17", "Read DG 17 (Normal Place of Residence)", G::Read},
    {T::AuthenticationTerminal, 25, "read-dg18", "Read DG 18 (Community ID)", G::Read},
    {T::AuthenticationTerminal, 26, "read-dg19", "Read DG 19 (Residence Permit I)", G::Read},
    {T::AuthenticationTerminal, 27, "read-dg20", "Read DG 20 (Residence Permit II)", G::Read},
    {T::AuthenticationTerminal, 28, "read-dg21", "Read DG 21 (Optional Data)", G::Read},
    {T::AuthenticationTerminal, 37, "write-dg17", "Write DG 17 (Normal Place of Residence)", G::Write},
    {T::AuthenticationTerminal, 36, "write-dg18", "Write DG 18 (Community ID)", G::Write},
    {T::AuthenticationTerminal, 35, "write-dg19", "Write DG 19 (Residence Permit I)", G::Write},
    {T::AuthenticationTerminal, 34, "write-dg20", "Write DG 20 (Residence Permit II)", G::Write},
    {T::AuthenticationTerminal, 33, "write-dg21", "Write DG 21 (Optional Data)", G::Write},
    {T::AuthenticationTerminal, 29, "at-rfu29", "Reserved bit 29", G::Reserved},
    {T::AuthenticationTerminal, 30, "at-rfu30", "Reserved bit 30", G::Reserved},
    {T::AuthenticationTerminal, 31, "at-rfu31", "Reserved bit 31", G::Reserved},
    {T::AuthenticationTerminal, 32, "at-rfu32", "Reserved bit 32", G::Reserved},

    {T::SignatureTerminal, 0, "gen-sig", "Generate electronic signature", G::Functions},
    {T::SignatureTerminal, 1, "gen-qualified-sig", "Generate qualified electronic signature", G::Functions},
    {T::SignatureTerminal, 2, "st-rfu2", "Reserved bit 2", G::Reserved},
    {T::SignatureTerminal, 3, "st-rfu3", "Reserved bit 3", G::Reserved},
    {T::SignatureTerminal, 4, "st-rfu4", "Reserved bit 4", G::Reserved},
    {T::SignatureTerminal, 5, "st-rfu5", "Reserved bit 5", G::Reserved},
};

} // namespace

// The order comes from the table alone, as nothing here sorts. It shows in the writes of the
// authentication terminal, where bit 37 (DG 17) stands before bit 33 (DG 21), so a new row has to
// be placed where it should be shown.
std::vector<TerminalRight> RightsOf(TerminalType type)
{
    std::vector<TerminalRight> rights;
    std::copy_if(std::begin(Rights), std::end(Rights), std::back_inserter(rights),
                 [type](const TerminalRight& right) { return right.type == type; });
    return rights;
}

// Hands out a pointer into the static table: it stays valid for the whole run and the caller must
// not free it. The name has to match exactly, case included, and belong to the type, so "rid"
// asked for an inspection system gives nullptr.
const TerminalRight* RightByOption(TerminalType type, const std::string& option)
{
    for (const TerminalRight& right : Rights) {
        if (right.type == type && option == right.option)
            return &right;
    }
    return nullptr;
}

RightBits RightsMask(TerminalType type)
{
    // The role bits are the top two of the data, and a power of two less one sets each bit below
    // it. One byte: 1 * 8 - 2 = 6, and 0x40 - 1 = 0x3F. Five bytes: 5 * 8 - 2 = 38, which gives
    // 0x3FFFFFFFFF, bits 0 to 37.
    return RightBit(static_cast<int>(InfoOf(type).rightsLength) * 8 - 2) - 1;
}

// The group of a row decides, not its label: read-eid is marked Reserved, so an inspection system
// gets bits 0 and 1 only, 0x03. For an authentication terminal just bits 29 to 32 drop out.
RightBits GrantableRights(TerminalType type)
{
    RightBits rights = 0;
    for (const TerminalRight& right : RightsOf(type)) {
        if (right.group != RightGroup::Reserved)
            rights |= RightBit(right.bit);
    }
    return rights;
}

// Walks the names rather than the bits, so set bits that no row of the type names, such as the
// role bits, add nothing. Reserved rights are listed too, unlike in GrantableRights: 0x21 for an
// inspection system gives "read-finger" and "read-eid".
std::vector<std::string> RightOptions(TerminalType type, RightBits rights)
{
    std::vector<std::string> options;
    for (const TerminalRight& right : RightsOf(type)) {
        if (rights & RightBit(right.bit))
            options.push_back(right.option);
    }
    return options;
}
