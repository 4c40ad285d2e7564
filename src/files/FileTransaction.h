#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "files/FileWriter.h"
#include "bytes/SecretBytes.h"
#include "errors/Fault.h"
#include "files/TransactionJournal.h"

// Replaces several files together: after a failure, or a crash at any moment followed by
// Recover, either every target in the journal's folder holds its old content or every one
// its new one (targets elsewhere are placed as said below).
//
// Commit writes a journal (files/TransactionJournal.h) that names each target in the
// journal's folder and its temporary file (the target's name with ".kestrum-new" and a part
// random for each transaction added), by their names in that folder, in the state
// "prepared", writes the temporaries and the journal's next state "committing" and flushes
// them all together, puts the committing journal in place and flushes its folder, renames
// every temporary of the folder over its target, flushes each folder once and removes the
// journal. The prepared journal is not flushed: it serves to remove the temporaries after a
// kill, and no target changes before the journal commits. Nor is the removal: a journal back after a
// crash names temporaries that no longer exist. Recover finishes what a journal left
// behind: a prepared transaction is rolled back (its temporaries removed), a committing one
// rolled forward (its remaining renames done).
//
// Recover acts only on the word of a journal it can trust: a regular file of the user's
// own, that no one else may read or write, within TransactionJournal::MaxBytes, that
// parses exactly and names only files of its own folder, whose temporaries are regular
// files of the user's own. Any other journal is left as it is, refused with the reason.
//
// Targets outside the journal's folder (an output written elsewhere, a file of the
// program's own reached through a link) are never named in the journal, so that no journal
// makes Recover touch anything outside its folder. Commit renames their temporaries itself:
// those of outputs before the journal commits, those of the program's own files after the
// folder's renames. A kill can then leave outputs outside the folder that the folder's
// files do not know, or a temporary beside them, but never a register or settings that
// name an output outside the folder that is not in place.
//
// Outputs may not name a file the program keeps (the files Keep names, the journal and
// every temporary), under any spelling: files are compared by their folder's device and
// inode and their name, never by the text of their path.
//
// A target that is a symbolic link is replaced as a link, never written through; only a
// file staged with StageOwn replaces the file its links end at.
class FileTransaction {
public:
    // The steps of Commit, in order; a step hook runs before each (tests stop there).
    enum class Step { Journal, Temporaries, Committing, Renames, Done };

    // What Recover did: finished or undid a journal, or found none (Finished); left a
    // journal it cannot trust as it is (Refused); failed at a step (Failed).
    enum class Recovery { Finished, Refused, Failed };

    explicit FileTransaction(std::string journalPath);

    // Files of the program's own that no output may name, such as its settings, its
    // register and its lock; a link among them keeps the file it ends at too.
    void Keep(const std::vector<std::string>& paths);
    // A file no output of this transaction may name, for the reason given ("the private key
    // of the current trust point"), which OutputFault names.
    void Protect(const std::string& path, std::string reason);
    // Why no output may be written at path: it names no file (it is empty or ends in a
    // folder), a file the program keeps or protects, a temporary, or a file staged already
    // under another name; nothing when it may.
    Fault OutputFault(const std::string& path) const;

    // Adds an output to the transaction; staging a target again replaces its bytes. Throws
    // the OutputFault when there is one.
    void Stage(const std::string& target, const std::string& bytes);
    // Adds a private output (a private key file), the owner's alone; its bytes stay in their
    // wiping buffer until the transaction ends, and leave it only into the file.
    void Stage(const std::string& target, SecretBytes bytes);
    // Adds a file of the program's own (settings, register): the links of target are
    // followed, and the file they end at is replaced. Staged again, under any name, it
    // replaces its bytes.
    void StageOwn(const std::string& target, const std::string& bytes);
    bool Empty() const { return m_files.empty(); }
    // The targets staged, in the order of staging.
    std::vector<std::string> Targets() const;
    // The bytes staged for target; nothing when it is not staged or is a private file.
    std::optional<std::string> Staged(const std::string& target) const;

    // Nothing when every file holds its new bytes; otherwise the failure, naming the file
    // and the system's reason, with every target as it was. A journal in place (one that
    // Recover refused or has not finished) is never replaced: nothing is written.
    std::optional<FileWriter::Failure> Commit();

    // From now on Commit hands the staged files to group instead of writing them: they are
    // written when group commits, together with those of every transaction joined to it, or
    // not at all. A joined commit fails, handing over nothing, when an output names a file
    // that group writes already for another transaction.
    void JoinTo(FileTransaction& group) { m_group = &group; }

    // What Recover did; unless Finished, the fault names the file and why.
    struct Recovered {
        Recovery outcome;
        Fault fault;
    };
    // Finishes or undoes the transaction a journal at journalPath describes and removes
    // the journal; nothing to do without one.
    static Recovered Recover(const std::string& journalPath);

    void SetStepHook(std::function<void(Step)> hook) { m_hook = std::move(hook); }

private:
    // A file as its folder's device and inode and its name there; no folder when the
    // folder cannot be found.
    struct FileIdentity {
        bool found = false;
        dev_t device = 0;
        ino_t inode = 0;
        std::string name;
        bool operator==(const FileIdentity& other) const;
    };
    static FileIdentity IdentityOf(const std::string& path);

    enum class Kind { Output, Own };
    struct StagedFile {
        std::string target;
        std::string temporary;
        FileIdentity identity;
        Kind kind;
        // Every file's bytes are wiped when the transaction ends, the public ones too.
        SecretBytes bytes;
        FileWriter::Access access;
    };

    void Add(const std::string& target, SecretBytes bytes, FileWriter::Access access, Kind kind);
    bool InFolder(const StagedFile& file) const;
    // Renames the temporaries of the files outside the folder of kind; the failure when one fails.
    std::optional<FileWriter::Failure> RenameOutside(Kind kind) const;
    // The journal in state, naming the files of the folder; nothing when it would be longer
    // than TransactionJournal::MaxBytes.
    std::optional<std::string> JournalText(TransactionJournal::State state) const;

    void Reach(Step step) const;
    // Commit of a joined transaction: the staged files moved to the group.
    std::optional<FileWriter::Failure> HandOver();
    // Writes the temporaries and the journal text beside the journal, and flushes them.
    std::optional<FileWriter::Failure> WriteTemporaries(const std::string& journal) const;
    void RemoveTemporaries() const;

    std::string m_journalPath;
    // The journal, which names the folder.
    FileIdentity m_journal;
    std::string m_temporaryEnding;
    std::vector<FileIdentity> m_kept;
    std::vector<std::pair<FileIdentity, std::string>> m_protected;
    std::vector<StagedFile> m_files;
    std::function<void(Step)> m_hook;
    FileTransaction* m_group = nullptr;
};
