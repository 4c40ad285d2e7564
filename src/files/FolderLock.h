#pragma once

#include <functional>
#include <string>

// How a lock waits while another operation holds it: it says so once through notice (a
// text naming what it waits for) and gives up after limitSeconds.
struct LockWait {
    static constexpr int DefaultSeconds = 60;
    int limitSeconds = DefaultSeconds;
    std::function<void(const std::string& notice)> notice;
};

// The lock of one settings folder: one operation at a time loads, issues and saves there,
// whichever process runs it; reading commands share it. Held from construction until
// destruction or Release.
//
// Folders whose registers are one file take turns on it too. Locked always in this order:
// the folder's "halvern.lock" and then the folder itself (so that readers need no lock
// file); when the register's links lead into another folder, that folder's "halvern.lock"
// and that folder; then the register file itself (for a hard link). The register is
// replaced by rename on every write, so its own lock is checked to be on the file the name
// leads to now. A folder holding the register it names never takes a second folder's lock,
// so no two operations wait for each other in a circle.
class FolderLock {
public:
    static const char* const FileName; // "halvern.lock"

    enum class Mode {
        // For an operation that writes: "halvern.lock" is made when missing.
        Write,
        // For reading only: a shared lock that makes no file. Where "halvern.lock" is
        // missing (no operation ran there yet) or cannot be opened (another user's private
        // file), the folder itself is locked, which every writer locks as well.
        Read,
    };

    // registerFile: the register's name in directory; empty for none.
    FolderLock(std::string directory, Mode mode, LockWait wait, std::string registerFile);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // When it cannot be opened or locked in time, Held() is false and Reason() names the
    // file and the cause.
    bool Held() const { return m_reason.empty(); }
    const std::string& Reason() const { return m_reason; }
    const std::string& Directory() const { return m_directory; }

    // Lets other operations in, as while a person is asked a question.
    void Release();
    // Takes the lock again, waiting as construction does; false with Reason() when it fails.
    bool Retake();

private:
    bool Take();
    // Opens and locks "halvern.lock" in folder into fd, then the folder itself into
    // folderFd; false with m_reason.
    bool TakeLockFile(const std::string& folder, int& fd, int& folderFd);
    bool TakeRegisterFolder();
    bool TakeRegister();

    std::string m_directory;
    Mode m_mode;
    LockWait m_wait;
    std::string m_registerPath;
    int m_fd = -1;
    int m_folderFd = -1;
    int m_registerFolderFd = -1;
    int m_registerFolderDirFd = -1;
    int m_registerFd = -1;
    std::string m_reason;
};
