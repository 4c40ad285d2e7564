#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/IssuingState.h"

// What changes when a hierarchy takes another root: a new trust point that does not
// continue the current one, or a DV certificate that does not chain to it.

// The holder references of the trust point in the file and of those it continues: its own,
// and while the certificate read is a link certificate, that of the certificate its CAR
// names through certificateFileOf (empty: not known), back to a self-signed certificate or
// one that cannot be read. Only certificates read count, so that a DV under any of them can
// be verified. Empty without a readable trust point certificate.
std::vector<std::string> TrustPointLine(const std::string& trustPointCertificateFile,
                                        const std::function<std::string(const std::string& chr)>& certificateFileOf);

// The question asked before a new trust point replaces the current one: it names the
// current trust point and says what becomes of its DV and the terminal certificates issued
// under it. Nothing when there is no trust point yet.
std::optional<std::string> TrustPointReplacementQuestion(const IssuingState& state);

// The question asked before a DV certificate whose CAR is none of the current trust point's
// line (TrustPointLine) becomes the current DV: the terminal page then issues under a DV of
// another root. trustPoint is the current trust point's holder reference, empty when there
// is none.
std::string TrustPointChangeQuestion(const std::string& dvHolder, const std::string& dvIssuer,
                                     const std::string& trustPoint);
