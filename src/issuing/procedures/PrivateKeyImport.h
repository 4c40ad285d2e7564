#pragma once

#include <optional>
#include <string>
#include <vector>

#include "issuing/frontend/Platform.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

// The private key open dialog; the chosen path (or PKCS#11 URI of a key on a token),
// nothing on cancel. A file that is no readable private key, a token key that cannot sign
// with the algorithm, or a key that is not the key of certificateFile (when that
// certificate is known), or the key of one of otherRoleCertificateFiles (the current
// certificates of the other roles: a CVCA's key is no IS key), is refused with the reason.
std::optional<std::string> RunPrivateKeyImport(Platform& platform, IssueKind kind, const std::string& certificateFile,
                                               SignatureAlgorithm algorithm, const std::string& pkcs11Module,
                                               const std::vector<std::string>& otherRoleCertificateFiles);
