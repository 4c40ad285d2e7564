#pragma once

#include <string>

#include "issuing/procedures/IssueFiles.h"
#include "issuing/register/CertificateSubject.h"

// What a procedure issued, handed to the page's commit before the files are written: the
// files, the bytes staged for the certificate or request file, and what they say of the
// holder. A certificate's subject is read back from its bytes; a request's holds its holder
// reference, the CAR it names (empty: none) and its key's algorithm.
struct Issued {
    IssueFiles files;
    std::string bytes;
    CertificateSubject subject;

    const std::string& HolderReference() const { return subject.chr; }
};
