#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes/ByteString.h"
#include "config/Register.h"
#include "issuing/procedures/IssueFiles.h"
#include "issuing/procedures/Outcome.h"
#include "keys/Catalogue.h"

class FileTransaction;
class KeyStore;
class Platform;

// The steps that several procedures take: their checks before anything is made, the
// questions to the operator, and the ending that writes everything or shows the failure.

// A reason as a sentence of its own.
std::string Sentence(const std::string& reason);
// A message of the string table followed by the reason.
void ShowRefusal(Platform& platform, int messageId, const std::string& reason);

// The holder reference of a new certificate or request, or nothing when its parts break a
// rule (the kind's failure message and the reason shown).
std::optional<std::string> CheckedHolderReference(Platform& platform, IssueKind kind, const std::string& country,
                                                  const std::string& mnemonic, std::uint32_t serial,
                                                  std::uint8_t digits);

// An algorithm the catalogue does not know would sign nothing: refused before any file is
// written.
SignatureAlgorithm KnownAlgorithm(SignatureAlgorithm algorithm);

// An output may not name a file the program keeps, nor one the operation writes already:
// refused before anything is made or written. Empty paths are passed over.
void RefuseKeptFiles(const FileTransaction& transaction, const std::vector<std::string>& paths);
// True when none of the files exists or the operator allows writing over them.
bool ConfirmNewFiles(Platform& platform, const IssueFiles& files);

// Every text the operation stores (holder reference, file paths) must read back as
// written: one holding a line break stops the operation before anything is signed.
void RefuseUnstorable(const std::vector<std::string>& texts);
// No certificate or request leaves without its signature.
void RefuseEmptySignature(const ByteString& signature);

// Whether a certificate for chr may be issued: yes when the register holds none of that
// holder reference (or there is no register); otherwise the operator's answer to the
// question naming the file and the time of each earlier one.
bool ConfirmIssuedAgain(Platform& platform, const Register* issued, const std::string& chr);

// The bytes as the text the transaction stages.
std::string Text(const ByteString& bytes);
// Writes the staged files, then the settings, together; WriteFailure when they cannot be.
void CommitFiles(FileTransaction& transaction);

// Runs the part of a generate or request after its checks: any failure shows the kind's
// message, but files that could not be written their own. An operation that does not
// complete leaves no key it made on a token.
Outcome WithFailureMessage(Platform& platform, IssueKind kind, KeyStore& keys, const std::function<Outcome()>& issue);
