#pragma once

#include "ByteSink.h"
#include "FileStamp.h"

#include <optional>
#include <string>
#include <string_view>
#include <chrono>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace wevel {

// The outcome of a file operation: empty on success, else what failed and
// the system's reason, e.g. "cannot write the new copy of /home/a/.wevelrc: File too large".
struct FileError {
    std::string message;
    // The system's error number behind it (errno), 0 when there is none;
    // EWOULDBLOCK when another window's Save kept the lock too long.
    int code = 0;
    // The file was replaced after all; only making that last through a
    // crash failed (the folder could not be synced).
    bool replaced = false;
    // Nothing was replaced: the script on disk is no longer the one
    // expected (another program wrote it since it was read).
    bool changedOnDisk = false;
    // The file, or its folder, is marked immutable or append-only (chattr
    // +i, +a): no permission lets it be replaced until the mark is removed.
    bool immutable = false;
    // No Save lock could be had anywhere; nothing was written. Saving again
    // with SaveOptions::allowUnlocked goes ahead without one.
    bool noLock = false;
    // Extended attributes of the script (its ACL among them) that the new
    // file cannot be given; nothing was replaced. Saving again with
    // SaveOptions::allowLosingAttributes goes ahead without them.
    std::vector<std::string> attributesNotKept{};
    // In a Save of several files, the one (as it was named) the error is
    // about.
    std::string file{};
};
using FileResult = std::optional<FileError>;

// A leading "~" replaced by the current user's home folder ($HOME, or the
// password database when it is unset); the rest of the path unchanged.
std::string expandTilde(std::string_view path);

// Writes all of `data` to `fd`, going on after partial writes and
// interruptions. False, with errno set, on failure.
bool writeAll(int fd, std::string_view data);

// Follows symbolic links from `path` to the file they finally name (which
// may not exist yet). A path that is no link is returned unchanged.
std::string resolveLinks(const std::string& path, FileResult& error);

// What stands at `path`, links followed, when it is not a regular file:
// "a folder", "a named pipe", "a socket", "a device". Empty for a regular
// file, or when nothing is there.
std::string kindOfFileAt(const std::string& path);

// Reads a whole regular file. A missing file is reported through `missing`,
// with no error; anything else (a folder, a pipe, a device) is an error, so
// that neither a pipe nor an endless device can stall or exhaust the reader.
FileResult readWholeFile(const std::string& path, std::string& contents, bool* missing = nullptr);

// readWholeFile with the file's stamp taken first: a change made while the
// file is read then shows as a change of the stamp, and the hash of what was
// read settles it later. The hash is that of `contents`, empty when nothing
// could be read.
FileResult readStamped(const std::string& path, std::string& contents, FileStamp& stamp, bool* missing = nullptr);

// Replaces the file at `path` (or the file its links name) with what
// `source` gives, so that it holds either its former content or all of the
// new one, never a part. The new content gets the former file's extended
// attributes (its ACL, user.* and security.* ones as far as they may be set)
// or the write fails, naming them in `attributesNotKept`. The new content goes to a file without a name (an
// O_TMPFILE) beside it, is written whole and synced, gets a name of the
// leftover pattern only at the end and is renamed over the file at once,
// then the folder is synced. Where the file system has no unnamed files,
// a named temporary file of the same pattern takes its place. The file gets
// `mode` when given, else its former mode, owner and group, or 0600 when new.
// Only a regular file, or nothing, is ever replaced: a folder, pipe, socket
// or device at `path` (or at the end of its links) fails the write. On failure the temporary file is removed and the former file is untouched,
// except when only the final sync of the folder fails: the error then says
// the file was replaced.
FileResult writeFileAtomically(const std::string& path, const ByteSource& source,
                               std::optional<mode_t> mode = std::nullopt);
FileResult writeFileAtomically(const std::string& path, std::string_view data,
                               std::optional<mode_t> mode = std::nullopt);

// What stands in the way of saving the script at `path`, found before
// anything is written, so that the user can be asked first.
struct SaveFindings {
    std::string script;   // the file a Save replaces: `path` with its links followed
    std::string backup;   // `path` + ".bak", never followed
    bool exists = false;  // the script is there (and so a backup will be made)
    // Not empty when what is there is no regular file ("a folder", "a named
    // pipe", ...): a Save never replaces it, whatever else the user answers.
    std::string scriptBlockedBy;
    // The folder that should hold the script, when it is not there (a home
    // folder that does not exist); empty otherwise.
    std::string missingFolder;
    bool readOnly = false; // its owner has no permission to write it
    // Other names (hard links) of the script's file. A Save puts a new file
    // in the script's place; those names keep the former content.
    unsigned long otherNames = 0;
    // Empty when the backup can be kept: nothing there, a regular file, or a
    // symbolic link (the link itself is replaced). Else what is there, such
    // as "a folder"; a Save then keeps no backup or does not go ahead.
    std::string backupBlockedBy;
};
FileResult checkBeforeSave(const std::string& path, SaveFindings& found);

struct SaveOptions {
    SaveOptions(bool keep = true, std::optional<FileStamp> expectedStamp = std::nullopt)
        : keepBackup(keep), expected(expectedStamp)
    {
    }
    bool keepBackup = true;
    // The script as the window took it in (read, or agreed to overwrite).
    // When given, the script is replaced only while it still holds exactly
    // that; otherwise the Save fails with `changedOnDisk` and replaces
    // nothing. A script removed meanwhile holds no one's work and is
    // written anew.
    std::optional<FileStamp> expected;
    // What the backup holds, when not the script on disk: the script as
    // the window read it, when what is on disk now looks half written.
    std::optional<std::string_view> backupContent;
    // Goes ahead when no lock can be had at all (the user agreed).
    bool allowUnlocked = false;
    // Called while the Save waits for another window's lock (see
    // SaveLock::take); false stops the wait, and the Save fails with code
    // ECANCELED, having written nothing.
    std::function<bool()> keepWaiting;
    // Goes ahead when extended attributes cannot be kept (the user agreed).
    bool allowLosingAttributes = false;
    // The new file is for its owner alone: no permission for the group or
    // others, and no ACL that gives any (it holds passwords).
    bool ownerOnly = false;
};

// Whether users other than the owner may read the file at `path`: its mode
// gives the group or others the read permission, or its ACL gives some
// user or group the read permission that its mask lets through. False for
// a file that is not there.
bool othersMayRead(const std::string& path);

// Saves a startup script: keeps the former content, if any, as `path` +
// ".bak", then replaces the script; both steps as writeFileAtomically does.
// A backup already there is kept until the new script is in place: a Save
// that fails (or finds the script changed) puts it back as it was.
// The backup gets the script's mode, owner and group (as far as the user
// may give them), and is written in place of whatever regular file or
// symbolic link has its name, never through a link. Anything else there
// fails the Save before the script is touched, unless `keepBackup` is off.
// When the backup fails the script is not touched. Anything but a regular
// file at the script's place fails the Save before anything is written.
//
// The whole Save runs under the script's SaveLock, so that Saves of two
// windows follow one another; a Save that waited past saveLockWait() fails
// with code EWOULDBLOCK, having written nothing; one that can have no lock
// at all fails with `noLock` unless `allowUnlocked`. With `expected` set, the
// script is compared with it twice under the lock: before the backup is
// written (the backup is then exactly the script replaced), and again right
// before the rename, which catches a program that wrote the script while
// the new one was being written. A change that lands between that last
// look and the rename itself, a few microseconds, is not seen: the script is
// never locked against programs other than wevelconf.
FileResult saveWithBackup(const std::string& path, const ByteSource& source, SaveOptions options = {});
FileResult saveWithBackup(const std::string& path, std::string_view data, SaveOptions options = {});

// One file of a Save of several: what `options` says of backup, expected
// version and backup content applies to it alone.
struct FileToSave {
    std::string path;
    ByteSource source;
    SaveOptions options{};
};

// Saves several files as one: either all of them are replaced, or none.
// The first is the script: its lock is the one lock of the whole Save, and
// its folder holds the journal. Every file is looked at (its kind, its
// mark, its folder, the version expected) before any is written, then each
// backup is made and each new file written whole and synced beside the
// file it replaces; a journal that lists them is synced, the files are
// renamed into place, and the journal goes. A rename that fails puts back
// those renamed before it, from the backups this Save made; a Save stopped
// midway leaves the journal for finishInterruptedSave. Failures name the
// file in FileError::file. The lock's options come from `how`.
FileResult saveFilesTogether(const std::vector<FileToSave>& files, const SaveOptions& how);

// What a start found of a Save of several files that was stopped before it
// was done, and what it did about it.
struct FinishedSave {
    enum class Outcome {
        None,       // no such Save
        PutInPlace, // every file now holds its new content
        PutBack,    // every file holds its former content again
        Failed,     // some files could not be put back: `error` says which
    };
    Outcome outcome = Outcome::None;
    std::vector<std::string> files; // the files of that Save
    std::optional<FileError> error;
};
// Finishes a Save of several files stopped midway (killed, or the machine
// stopped), found by its journal beside the script at `scriptPath`: every
// new file still whole beside its file is put in place, or, when one of
// them is not, every file is put back from the backup that Save made.
// Every start calls it before it reads the script; so does every Save.
FinishedSave finishInterruptedSave(const std::string& scriptPath);

// The moment this process started, as the file system counts time.
std::chrono::system_clock::time_point processStartTime();

// Removes the temporary files that interrupted Saves (killed, or the
// machine stopped) left beside the script at `path` and beside its backup:
// regular files named as the Save names them, owned by the user running the
// tool or by the script's owner, and last changed before `changedBefore`,
// so that the file of a Save running at this moment in another window is
// left alone; while another window holds the Save lock, nothing is removed
// at all. A folder that is not there holds nothing to remove.
// The same is done beside each of the `loaded` files (those the script
// loads, which a Save may replace) and their backups.
FileResult removeLeftoverTemporaries(const std::string& path,
                                     std::chrono::system_clock::time_point changedBefore = processStartTime(),
                                     const std::vector<std::string>& loaded = {});

// Off: writes use named temporary files, as on file systems without unnamed
// ones. For the fault tests, which cover both ways.
void allowUnnamedTemporaries(bool allowed);

} // namespace wevel
