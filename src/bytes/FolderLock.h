#pragma once

#include <string>

// The lock of one settings folder: one operation at a time loads, issues and saves there,
// whichever process runs it. Held from construction until destruction; construction
// waits while another holder has it.
class FolderLock {
public:
    static const char* const FileName; // "halvern.lock"

    // Locks the file "halvern.lock" in directory, creating it when missing. When it cannot
    // be opened or locked, Held() is false and Reason() names the file and the cause.
    explicit FolderLock(const std::string& directory);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    const std::string& Reason() const { return m_reason; }

private:
    int m_fd = -1;
    std::string m_reason;
};
