/*
 * Remembers which private key files were proven against which public keys, comparing what stat
 * reports and not contents. StateOf is taken before the file is read for a proof, Add stores that
 * state once the proof succeeds, and Holds looks the file up afresh.
 */
#include "issuing/rules/ProvenKeys.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

bool SameTime(const timespec& one, const timespec& other)
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

bool SameFile(const ProvenKeys::FileState& one, const ProvenKeys::FileState& other)
{
    // Two states that were not found never match, so a missing file fits no proof.
    return one.found && other.found && one.device == other.device && one.inode == other.inode &&
           one.size == other.size && SameTime(one.modified, other.modified) && SameTime(one.changed, other.changed);
}

} // namespace

ProvenKeys::FileState ProvenKeys::StateOf(const std::string& privateKeyFile)
{
    struct stat status {};
    if (::stat(privateKeyFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool ProvenKeys::Holds(const std::string& privateKeyFile, const ByteString& publicKey) const
{
    const FileState now = StateOf(privateKeyFile);
    return std::any_of(m_proofs.begin(), m_proofs.end(), [&](const Proof& proof) {
        return SameFile(proof.state, now) && proof.publicKey == publicKey;
    });
}

void ProvenKeys::Add(const FileState& state, const ByteString& publicKey)
{
    if (state.found)
        m_proofs.push_back({state, publicKey});
}
