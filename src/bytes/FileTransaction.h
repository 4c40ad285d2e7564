#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes/FileWriter.h"
#include "bytes/SecretBytes.h"

// Replaces several files together: after a failure, or a crash at any moment followed by
// Recover, either every target holds its old content or every target its new one.
//
// Commit writes a journal that names each target and its temporary file (the target's
// name with ".kestrum-new" and a part random for each transaction added) in the state
// "prepared", writes the temporaries and the journal's next state "committing" and flushes
// them all together, puts the committing journal in place and flushes its folder, renames
// every temporary over its target, flushes each folder once and removes the journal. The
// prepared journal is not flushed: it serves to remove the temporaries after a kill, and no
// target changes before the journal commits. Nor is the removal: a journal back after a
// crash names temporaries that no longer exist. Recover finishes what a journal left
// behind: a prepared transaction is rolled back (its temporaries removed), a committing one
// rolled forward (its remaining renames done).
//
// A target that is a symbolic link is replaced as a link, never written through; only a
// file staged with Links::WriteAtTarget replaces the file its links end at.
class FileTransaction {
public:
    // The steps of Commit, in order; a step hook runs before each (tests stop there).
    enum class Step { Journal, Temporaries, Committing, Renames, Done };

    explicit FileTransaction(std::string journalPath);

    // Adds a file to the transaction; staging a target again replaces its bytes.
    void Stage(const std::string& target, const std::string& bytes,
               FileWriter::Links links = FileWriter::Links::Replace);
    // Adds a private file (a private key file), the owner's alone; its bytes stay in their
    // wiping buffer until the transaction ends, and leave it only into the file.
    void Stage(const std::string& target, SecretBytes bytes);
    bool Empty() const { return m_files.empty(); }
    // The targets staged, in the order of staging.
    std::vector<std::string> Targets() const;
    // The bytes staged for target; nothing when it is not staged or is a private file.
    std::optional<std::string> Staged(const std::string& target) const;

    // Nothing when every file holds its new bytes; otherwise the failure, naming the file
    // and the system's reason, with every target as it was.
    std::optional<FileWriter::Failure> Commit();

    // Finishes or undoes the transaction a journal at journalPath describes and removes
    // the journal; nothing to do without one. False with reason when a step failed.
    static bool Recover(const std::string& journalPath, std::string& reason);

    void SetStepHook(std::function<void(Step)> hook) { m_hook = std::move(hook); }

private:
    struct StagedFile {
        std::string target;
        std::string temporary;
        // Every file's bytes are wiped when the transaction ends, the public ones too.
        SecretBytes bytes;
        FileWriter::Access access;
    };

    void Add(const std::string& target, SecretBytes bytes, FileWriter::Access access, FileWriter::Links links);

    void Reach(Step step) const;
    // Writes the temporaries and the journal text beside the journal, and flushes them.
    std::optional<FileWriter::Failure> WriteTemporaries(const std::string& journal) const;
    void RemoveTemporaries() const;

    std::string m_journalPath;
    std::string m_temporaryEnding;
    std::vector<StagedFile> m_files;
    std::function<void(Step)> m_hook;
};
