#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/display/Verdict.h"
#include "keys/Catalogue.h"
#include "errors/Fault.h"

// Where a moment lies against a certificate's validity.
enum class ValidityAt { Valid, NotYetValid, Expired };
// "valid", "not yet valid", "expired".
const char* ValidityWord(ValidityAt validity);

// One certificate of a checked chain. Texts taken from the file are as they stand; the
// findings are sentences ready to show, with such texts escaped (EscapeText).
struct ChainLink {
    std::string file;
    bool decoded = false; // false: only file and the finding why are set
    std::string chr;
    std::string car;
    std::uint8_t role = 0;
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
    ValidityAt validityAt = ValidityAt::Valid;
    TerminalType terminalType = TerminalType::InspectionSystem;
    RightBits rights = 0;
    bool accessDG3 = false;
    bool accessDG4 = false;
    SignatureAlgorithm algorithm{};
    Verdict signature = Verdict::NotChecked;
    // Every rule the certificate breaks; each one makes the chain invalid.
    std::vector<std::string> findings;
};

// How a link stands: without findings; failing only because the moment lies before its
// validity or after it, every other rule holding; or broken.
enum class LinkVerdict { Sound, NotYetValid, Expired, Broken };
LinkVerdict VerdictOf(const ChainLink& link);
// "sound", "not yet valid", "expired", "broken".
const char* LinkVerdictWord(LinkVerdict verdict);

struct ChainResult {
    std::int64_t at = 0; // the moment the validity was judged at
    std::vector<ChainLink> certificates;
    bool valid = false; // a chain of at least one certificate without findings

    // Not valid only because the validity of some certificates begins later, as after a
    // rollover: every link sound or not yet valid.
    bool NotYetValid() const;
};

// The certificates found for a chain, from the trust point to the last one; nothing, with the
// reason in problem, when a link is missing. notes name the folder entries skipped.
struct ChainSearch {
    std::optional<std::vector<std::string>> chain;
    Fault problem;
    std::vector<std::string> notes;
};

// The certificates checked at the head of chains, by the files from the trust point on.
struct CheckedPrefix;
using CheckedPrefixes = std::map<std::vector<std::string>, std::shared_ptr<const CheckedPrefix>>;

// Told how many folder entries were read of how many.
using ChainProgress = std::function<void(std::size_t done, std::size_t total)>;

// Checks a certificate chain from the CVCA to its last certificate, link by link: the
// signature (point-only EC keys take the domain parameters of the nearest trust point
// above them), the CAR against the issuer's CHR, the order of the roles (CVCA, link
// certificates, DV, IS), each validity within the issuer's by the date rules of the pages
// (a link certificate may outlive the key that signed it) and rights that the issuer holds
// too, and each certificate valid at the moment given. A DV may not name itself as its
// issuer, and a bare EC point must lie on the curve that completes it. The check ends at
// the first certificate that cannot be decoded.
class ChainCheck {
public:
    // The chain that ends in last, built backwards through the certificates in directory
    // whose CHR is the CAR of the one below: among several, one whose key verifies the one
    // below, then one whose own signatures verify up to a self-signed certificate of the
    // folder, then a self-signed one (it ends the chain), then the first by file name.
    // Entries that cannot be read, such as symbolic link loops, are skipped with a note.
    static ChainSearch FindChain(const std::string& directory, const std::string& last,
                                 const ChainProgress& progress = {});
    // The same for each of lasts, in their order, reading the folder once; each search
    // carries the folder's notes.
    static std::vector<ChainSearch> FindChains(const std::string& directory, const std::vector<std::string>& lasts,
                                               const ChainProgress& progress = {});

    // at: the moment (seconds since the epoch) each certificate must be valid at. With known,
    // the certificates a chain begins with are checked once for all chains that begin with
    // the same files (the issuers of a folder of certificates).
    static ChainResult Check(const std::vector<std::string>& paths, std::int64_t at, CheckedPrefixes* known = nullptr);
};
