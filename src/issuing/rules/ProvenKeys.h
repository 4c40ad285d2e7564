#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <sys/types.h>

#include "bytes/ByteString.h"

// The private key files found to belong to a certificate's public key while several
// operations run together under one hold of the folder's lock (KestrumSheet::WriteTogether),
// so that the operations after the first need not sign the challenge again. A file is known
// by what the system says of it, never by its content: its device, inode, size and times of
// modification and change, taken before it was read for the proof; a certificate by the
// bytes of its public key. Nothing here is secret. A file that changed in any of these since
// its proof is not known. Each new certificate's signature is checked with the issuer's
// certificate all the same, whatever this holds.
class ProvenKeys {
public:
    // What the system says of the file now, to be proven with the certificate's public key;
    // an empty state when the file cannot be looked at.
    struct FileState {
        bool found = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };
    static FileState StateOf(const std::string& privateKeyFile);

    // Whether the file, as it is now, was proven to belong to the public key.
    bool Holds(const std::string& privateKeyFile, const ByteString& publicKey) const;
    // The file, in the state it had before the proof was read, belongs to the public key.
    void Add(const FileState& state, const ByteString& publicKey);

private:
    struct Proof {
        FileState state;
        ByteString publicKey;
    };
    std::vector<Proof> m_proofs;
};
