// Every step of a Save that touches the disk, from the checks before the
// first byte is written to the journal that ties the files of one Save
// together and the putting back after a kill. It is one long file on
// purpose: the order of the steps is what keeps the user's files whole, and
// it reads in one place. The steps are in the order a Save takes them.
#include "AtomicFile.h"

#include "HugePages.h"
#include "Message.h"
#include "SaveLock.h"
#include "SaveStepHook.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace wevel {

namespace {

// Where a file's ACL is kept among its extended attributes.
constexpr const char* kAclAttribute = "system.posix_acl_access";

FileError failure(std::string_view what, const std::string& path, int err)
{
    std::string message(what);
    message.append(" ").append(path).append(": ").append(std::strerror(err));
    FileError e{message};
    e.code = err;
    return e;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool writeAll(int fd, std::string_view data)
{
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string expandTilde(std::string_view path)
{
    if (path.empty() || path.front() != '~')
        return std::string(path);
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + std::string(path.substr(1));
}

std::string resolveLinks(const std::string& path, FileResult& error)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                error = failure("cannot look up", current, errno);
            return current;
        }
        if (!S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n < 0) {
            error = failure("cannot read the link", current, errno);
            return current;
        }
        std::string target(buf.data(), static_cast<std::size_t>(n));
        current = (!target.empty() && target.front() == '/') ? target
                                                             : folderOf(current) + "/" + target;
    }
    error = failure("cannot follow the links of", path, ELOOP);
    return current;
}

FileResult readWholeFile(const std::string& path, std::string& contents, bool* missing)
{
    if (missing)
        *missing = false;
    contents.clear();
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT && missing) {
            *missing = true;
            return std::nullopt;
        }
        return failure("cannot open", path, errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const FileError e = failure("cannot look up", path, errno);
        ::close(fd);
        return e;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return failure("cannot read", path, EISDIR);
        return FileError{"cannot read " + path + ": not a regular file"};
    }
    // Read straight into the string's room: no second copy of a large
    // script. One byte more than the size leaves room for the read that sees
    // the end, so the buffer is not grown for it.
    std::size_t used = 0;
    try {
        contents.reserve(static_cast<std::size_t>(st.st_size) + 1);
        adviseHugePages(contents.data(), contents.capacity());
        for (;;) {
            if (contents.capacity() == used)
                contents.reserve(std::max<std::size_t>(contents.capacity() * 2, used + 65536));
            contents.resize(contents.capacity());
            const ssize_t n = ::read(fd, contents.data() + used, contents.size() - used);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                const FileError e = failure("cannot read", path, errno);
                ::close(fd);
                contents.clear();
                return e;
            }
            if (n == 0)
                break;
            used += static_cast<std::size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        contents = std::string();
        return failure("cannot read", path, ENOMEM);
    }
    contents.resize(used);
    ::close(fd);
    return std::nullopt;
}

FileResult readStamped(const std::string& path, std::string& contents, FileStamp& stamp, bool* missing)
{
    stamp = stampOf(path);
    FileResult error = readWholeFile(path, contents, missing);
    stamp.hash = hashBytes(contents);
    return error;
}

namespace {

// Whether openat(O_TMPFILE) is tried at all; the fault tests turn it off to
// cover the named fallback.
bool g_unnamedAllowed = true;

// Taken as the program starts, so that leftovers of an earlier run are
// older and the temporary files of a later one are not. Read from the
// coarse clock the kernel stamps files with: the precise clock runs a few
// milliseconds ahead of it, so a file made just after the start would
// otherwise look older than the start.
std::chrono::system_clock::time_point coarseNow()
{
    timespec ts{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0)
        return std::chrono::system_clock::now();
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}
const std::chrono::system_clock::time_point g_processStart = coarseNow();

// Temporary files of a Save are hidden beside the file they replace and
// carry the program's name: ".wevelrc.wevelconf-Ab12Cd" for ".wevelrc".
// The name is distinct enough that no file of the user's own is taken for
// one when leftovers are removed.
constexpr std::string_view kTemporaryTag = ".wevelconf-";
constexpr std::size_t kTemporaryRandom = 6;

std::string temporaryPrefix(const std::string& dest)
{
    const std::string base = baseName(dest);
    return (!base.empty() && base.front() == '.' ? "" : ".") + base + std::string(kTemporaryTag);
}

bool isTemporaryName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + kTemporaryRandom || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : name.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Six random letters and digits, as mkstemp would choose them.
std::string randomSuffix()
{
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTemporaryRandom];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long mix = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count())
                            ^ (static_cast<unsigned long>(::getpid()) << 16);
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005UL + 1442695040888963407UL;
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string suffix;
    for (const unsigned char b : bytes)
        suffix.push_back(kLetters[b % kLetters.size()]);
    return suffix;
}

// Who a replacing file should belong to, its mode, and what else the
// file it replaces carries: its extended attributes, an ACL among them
// (system.posix_acl_access), which may let fewer people read the passwords
// in it than its mode says, or more.
struct Attributes {
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
    mode_t mode = 0600;
    std::vector<std::pair<std::string, std::string>> extended;
    // Those that cannot be kept are left out instead of failing the write.
    bool mayLoseExtended = false;
};

// The extended attributes of the file at `path` that this user can read.
// A file system without them has none.
FileResult readExtendedAttributes(const std::string& path, std::vector<std::pair<std::string, std::string>>& out)
{
    out.clear();
    std::vector<char> names;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? FileResult{} : failure("cannot read the attributes of", path, errno);
        if (size == 0)
            return std::nullopt;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return failure("cannot read the attributes of", path, errno);
        names.clear(); // grown meanwhile: ask again
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::string value;
        ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size > 0) {
            value.resize(static_cast<std::size_t>(size));
            size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        }
        // One that went away meanwhile, or that this user may list but not
        // read, is not there to keep.
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        out.emplace_back(name, std::move(value));
    }
    return std::nullopt;
}

// Gives the new file `fd` the extended attributes of the one it replaces;
// one the new file already has with the same value (a security label the
// system gave it) needs nothing. Returns the names of those refused.
std::vector<std::string> giveExtendedAttributes(int fd, const Attributes& attributes, int& firstError)
{
    std::vector<std::string> refused;
    firstError = 0;
    for (const auto& [name, value] : attributes.extended) {
        std::string now(value.size(), '\0');
        const ssize_t had = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
        if (had == static_cast<ssize_t>(value.size()) && now == value)
            continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
            if (refused.empty())
                firstError = errno;
            refused.push_back(name);
        }
    }
    return refused;
}

// Whether `path` carries a mark that no permission overrides: immutable or
// append-only. Such a file cannot be replaced, nor can a name in such a
// folder.
bool markedUnchangeable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool marked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    ::close(fd);
    return marked;
}

// A refusal (EPERM) to replace `dest` explained by the mark that causes it,
// rather than by permissions, which are not at fault.
void explainRefusal(FileError& e, const std::string& dest, const std::string& folder)
{
    if (e.code != EPERM)
        return;
    if (markedUnchangeable(dest)) {
        e.message = "cannot replace " + dest + ": it is marked immutable or append-only (chattr +i or +a), "
                    "which no permission overrides";
        e.immutable = true;
    } else if (markedUnchangeable(folder)) {
        e.message = "cannot replace " + dest + ": its folder " + folder
                    + " is marked immutable or append-only (chattr +i or +a), which no permission overrides";
        e.immutable = true;
    }
}

// Pieces of at most this size go to the disk one write at a time, so that
// a large file has a moment at which it stands half written.
constexpr std::size_t kWritePiece = std::size_t(1) << 20;

// Gives the file the owner and group it replaces. Only root may give a file
// away; anyone else may still hand it to a group of their own, and
// otherwise the file stays theirs.
bool giveAway(int fd, const Attributes& attributes)
{
    const uid_t uid = attributes.owner.value_or(static_cast<uid_t>(-1));
    const gid_t gid = attributes.group.value_or(static_cast<gid_t>(-1));
    if ((uid == static_cast<uid_t>(-1) || uid == ::geteuid()) && (gid == static_cast<gid_t>(-1) || gid == ::getegid()))
        return true;
    if (::fchown(fd, uid, gid) == 0)
        return true;
    if (errno != EPERM)
        return false;
    if (gid != static_cast<gid_t>(-1) && ::fchown(fd, static_cast<uid_t>(-1), gid) == 0)
        return true;
    return errno == EPERM;
}

// Gives the unnamed file `fd` the name `name` in `dirFd`; fails with EEXIST
// when the name is taken. Through /proc first: linking by an empty path
// needs a privilege on older kernels.
int linkUnnamed(int fd, int dirFd, const std::string& name)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return ::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH);
}

// What a Save may do at the moment of putting the new file in place,
// decided by a last look at the disk.
enum class Placement {
    Replace, // whatever file has the name is replaced
    Create,  // the name must still be free: a file that appeared there is kept
    Refuse,  // the file there is not the one expected: nothing is replaced
};
using PlacementCheck = std::function<Placement()>;

// Replaces the directory entry `dest` (never following a link there) with
// a file holding what `source` gives, with `attributes`, as described for
// writeFileAtomically. The new content never has a name while it is being
// written where unnamed files exist: a Save killed then leaves nothing. It
// gets a temporary name only once whole and synced, for the moment between
// linking it and renaming it over `dest` (a link cannot replace a name);
// a Save killed in that moment leaves a whole file that the next start
// removes. With named temporaries (no O_TMPFILE) that moment lasts the
// whole write. `check`, when given, decides at the last moment, after the
// write and the sync, whether and how the new file goes in.
// With `keep`, the new file is not renamed: it is left whole, synced and
// named beside `dest`, for a Save of several files to rename once all of
// them are ready; `keep` says where it is.
struct KeptFile {
    std::string path;
    ino_t inode = 0;
};
FileResult replaceEntry(const std::string& dest, const ByteSource& source, const Attributes& attributes,
                        const PlacementCheck& check = {}, KeptFile* keep = nullptr)
{
    const std::string folder = folderOf(dest);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return failure("cannot create the new", dest, errno);

    const std::string prefix = temporaryPrefix(dest);
    std::string tmpName; // empty while the file has no name
    int fd = -1;
    if (g_unnamedAllowed) {
        fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // Not every file system has unnamed files; kernels before 3.11 take
        // the flag for O_DIRECTORY and say EISDIR.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            const FileError e = failure("cannot create the new", dest, errno);
            ::close(dirFd);
            return e;
        }
    }
    if (fd < 0) {
        std::string pattern = folder + "/" + prefix + std::string(kTemporaryRandom, 'X');
        // mkostemp creates the file with O_EXCL and mode 0600: no other user
        // can open it at any moment, whatever it will hold.
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            const FileError e = failure("cannot create the new", dest, errno);
            ::close(dirFd);
            return e;
        }
        tmpName = baseName(pattern);
    }

    // Messages name the file being replaced: the temporary one is never
    // seen by the user, and is gone once the message shows.
    auto fail = [&](std::string_view what, int err) {
        FileError e = failure(what, dest, err);
        if (fd >= 0)
            ::close(fd);
        if (!tmpName.empty() && ::unlinkat(dirFd, tmpName.c_str(), 0) != 0 && errno != ENOENT)
            e.message += " (and cannot remove " + folder + "/" + tmpName + ": " + std::strerror(errno) + ")";
        ::close(dirFd);
        return e;
    };

    // The owner first, so that a temporary file left by a killed Save of
    // root's belongs to the user whose script it holds, who can remove it.
    if (!giveAway(fd, attributes))
        return fail("cannot set the owner of the new", errno);
    std::size_t written = 0;
    const bool wrote = source([&](std::string_view piece) {
        while (!piece.empty()) {
            const std::string_view part = piece.substr(0, kWritePiece);
            if (!writeAll(fd, part))
                return false;
            piece.remove_prefix(part.size());
            const bool firstPiece = written < kWritePiece;
            written += part.size();
            if (firstPiece && written >= kWritePiece)
                reachSaveStep(SaveStep::Writing, dest);
        }
        return true;
    });
    if (!wrote)
        return fail("cannot write the new", errno);
    // The mode after the owner: a change of owner clears set-id bits.
    if (::fchmod(fd, attributes.mode) != 0)
        return fail("cannot set the permissions of the new", errno);
    // An ACL after the mode, which would otherwise rewrite its entries.
    int err = 0;
    if (std::vector<std::string> refused = giveExtendedAttributes(fd, attributes, err);
        !refused.empty() && !attributes.mayLoseExtended) {
        std::string names;
        for (const std::string& name : refused)
            names += (names.empty() ? "" : ", ") + name;
        FileError e = fail("cannot give the new", err);
        e.message = "cannot give the new " + dest + " the attributes " + names + " of the former one: "
                    + std::strerror(err);
        e.attributesNotKept = std::move(refused);
        return e;
    }
    if (::fsync(fd) != 0)
        return fail("cannot finish writing to the disk the new", errno);

    // Someone else's file in the way is not replaced: the caller learns so
    // and decides what to do, with nothing changed.
    auto failChanged = [&] {
        FileError e = fail("cannot put in place the new", EEXIST);
        e.message = dest + " was changed by another program during the Save";
        e.code = 0;
        e.changedOnDisk = true;
        return e;
    };
    const Placement placement = check ? check() : Placement::Replace;
    if (placement == Placement::Refuse)
        return failChanged();

    if (keep) {
        // Named, and the name made to last, before any journal lists it.
        for (int attempt = 0; tmpName.empty(); ++attempt) {
            std::string name = prefix + randomSuffix();
            if (linkUnnamed(fd, dirFd, name) == 0)
                tmpName = std::move(name);
            else if (errno != EEXIST || attempt == 100)
                return fail("cannot name the new", errno);
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || ::fsync(dirFd) != 0)
            return fail("cannot finish writing to the disk the new", errno);
        keep->path = folder + "/" + tmpName;
        keep->inode = st.st_ino;
        ::close(fd);
        ::close(dirFd);
        return std::nullopt;
    }

    // A name that is free takes the unnamed file at once, with nothing to
    // rename: the first Save leaves not even a moment's leftover.
    bool placed = false;
    if (tmpName.empty()) {
        placed = linkUnnamed(fd, dirFd, baseName(dest)) == 0;
        if (!placed && errno == EEXIST && placement == Placement::Create)
            return failChanged();
        if (!placed && errno != EEXIST) {
            FileError e = fail("cannot name the new", errno);
            explainRefusal(e, dest, folder);
            return e;
        }
        for (int attempt = 0; !placed; ++attempt) {
            std::string name = prefix + randomSuffix();
            if (linkUnnamed(fd, dirFd, name) == 0) {
                tmpName = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt == 100)
                return fail("cannot name the new", errno);
        }
    }
    // Renamed straight after the link, with nothing between them: the
    // shortest moment in which the new content has a name of its own. Where
    // the name must be free, a file that took it meanwhile stays.
    if (!placed && placement == Placement::Create) {
        if (::renameat2(dirFd, tmpName.c_str(), dirFd, baseName(dest).c_str(), RENAME_NOREPLACE) == 0)
            placed = true;
        else if (errno == EEXIST)
            return failChanged();
        else if (errno != EINVAL && errno != ENOSYS)
            return fail("cannot put in place the new", errno);
    }
    if (!placed && ::renameat(dirFd, tmpName.c_str(), dirFd, baseName(dest).c_str()) != 0) {
        FileError e = fail("cannot put in place the new", errno);
        explainRefusal(e, dest, folder);
        return e;
    }
    reachSaveStep(SaveStep::Replaced, dest);

    // From here on the file is in place; what fails only fails to make it
    // last through a crash. The data were synced above, so closing can no
    // longer report a lost write, and the rename is durable only once the
    // folder itself is synced.
    FileResult result;
    if (::close(fd) != 0)
        result = failure("cannot close the new", dest, errno);
    else if (::fsync(dirFd) != 0 && errno != EINVAL)
        result = failure("cannot make sure the disk keeps the new file in", folder, errno);
    if (result)
        result->replaced = true;
    ::close(dirFd);
    return result;
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QT_TRANSLATE_NOOP("wevel", "a folder");
    if (S_ISFIFO(mode))
        return QT_TRANSLATE_NOOP("wevel", "a named pipe");
    if (S_ISSOCK(mode))
        return QT_TRANSLATE_NOOP("wevel", "a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QT_TRANSLATE_NOOP("wevel", "a device");
    return QT_TRANSLATE_NOOP("wevel", "not a regular file");
}

// Attributes for a new file in place of `dest`: those of the file there, or
// a private one. Anything but a regular file there is refused: a rename
// would turn a pipe or a device into a plain file, and could not replace a
// folder.
FileResult attributesFor(const std::string& dest, Attributes& attributes)
{
    struct stat former;
    if (::stat(dest.c_str(), &former) == 0) {
        if (!S_ISREG(former.st_mode))
            return FileError{"cannot replace " + dest + ": it is " + kindOf(former.st_mode)
                             + ", and only a regular file is replaced"};
        attributes.owner = former.st_uid;
        attributes.group = former.st_gid;
        attributes.mode = former.st_mode & 07777;
        if (FileResult e = readExtendedAttributes(dest, attributes.extended))
            return e;
    } else if (errno != ENOENT) {
        return failure("cannot look up", dest, errno);
    }
    return std::nullopt;
}

} // namespace

std::string kindOfFileAt(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return kindOf(st.st_mode);
}

void allowUnnamedTemporaries(bool allowed)
{
    g_unnamedAllowed = allowed;
}

std::chrono::system_clock::time_point processStartTime()
{
    return g_processStart;
}

FileResult writeFileAtomically(const std::string& path, std::string_view data,
                               std::optional<mode_t> mode)
{
    return writeFileAtomically(path, [data](const ByteSink& sink) { return sink(data); }, mode);
}

FileResult writeFileAtomically(const std::string& path, const ByteSource& source,
                               std::optional<mode_t> mode)
{
    FileResult error;
    const std::string dest = resolveLinks(path, error);
    if (error)
        return error;
    Attributes attributes;
    if (FileResult e = attributesFor(dest, attributes))
        return e;
    if (mode)
        attributes.mode = *mode;
    return replaceEntry(dest, source, attributes);
}

bool othersMayRead(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::string acl(4096, '\0');
    const ssize_t size = ::getxattr(path.c_str(), kAclAttribute, acl.data(), acl.size());
    if (size < 4)
        return (st.st_mode & 044) != 0;
    // The kernel's form of an ACL: a version of four bytes, then entries of
    // a tag and permissions (two bytes each) and an id (four bytes).
    acl.resize(static_cast<std::size_t>(size));
    const auto half = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(acl[at]))
               | static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
    };
    constexpr unsigned kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20, kRead = 4;
    bool named = false; // some user or group besides the owner has read
    bool mask = true;   // no mask: nothing is masked
    bool other = false;
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        const unsigned tag = half(at);
        const bool read = (half(at + 2) & kRead) != 0;
        if (tag == kUser || tag == kGroupObj || tag == kGroup)
            named = named || read;
        else if (tag == kMask)
            mask = read;
        else if (tag == kOther)
            other = read;
    }
    return other || (named && mask);
}

FileResult checkBeforeSave(const std::string& path, SaveFindings& found)
{
    found = SaveFindings{};
    FileResult error;
    found.script = resolveLinks(path, error);
    found.backup = path + ".bak";
    if (error)
        return error;
    struct stat st;
    if (::stat(found.script.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return failure("cannot look up", found.script, errno);
        // Nothing to replace; but a Save cannot even create the script when
        // its folder is not there (HOME naming a folder that does not exist).
        const std::string folder = folderOf(found.script);
        if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT)
            found.missingFolder = folder;
        return std::nullopt;
    }
    found.exists = true;
    // A folder counts its own entries as links, and a pipe or a device is
    // not saved at all: there is nothing more to ask about.
    if (!S_ISREG(st.st_mode)) {
        found.scriptBlockedBy = kindOf(st.st_mode);
        return std::nullopt;
    }
    found.readOnly = (st.st_mode & S_IWUSR) == 0;
    found.otherNames = st.st_nlink > 1 ? static_cast<unsigned long>(st.st_nlink - 1) : 0;
    if (::lstat(found.backup.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return failure("cannot look up", found.backup, errno);
    } else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        found.backupBlockedBy = kindOf(st.st_mode);
    }
    return std::nullopt;
}

FileResult saveWithBackup(const std::string& path, std::string_view data, SaveOptions options)
{
    return saveWithBackup(path, [data](const ByteSink& sink) { return sink(data); }, options);
}

namespace {

// One file of a Save as it goes through the steps.
struct FileInSave {
    const FileToSave* file = nullptr;
    std::string target; // links followed
    std::string backup; // the path as named, + ".bak"
    Attributes attributes;
    FileStamp onDisk;
    bool missing = false;
    std::string former;
    bool hadBackup = false;
    bool madeBackup = false;
    std::string keptBackup; // the backup before this Save, under a hidden name
    ino_t backupInode = 0;  // the backup this Save made
    KeptFile ready;         // the whole new content, named beside the target
};

FileError about(FileError e, const std::string& file)
{
    e.file = file;
    return e;
}

// The backup as it was before this Save: the one it made goes, the one
// before gets its name back.
void restoreBackup(FileInSave& f, FileError& error)
{
    if (!f.madeBackup)
        return;
    if (!f.keptBackup.empty()) {
        if (::rename(f.keptBackup.c_str(), f.backup.c_str()) != 0)
            error.message += "; and the backup before it cannot be put back from " + f.keptBackup + ": "
                             + std::strerror(errno);
    } else if (!f.hadBackup) {
        ::unlink(f.backup.c_str());
    }
    f.madeBackup = false;
}

// A file whose own mark, or whose folder's, forbids replacing it, said
// before anything is written; so is a folder the user may not write in.
FileResult refusedBeforeWriting(const std::string& dest)
{
    const std::string folder = folderOf(dest);
    FileError e = failure("cannot replace", dest, EPERM);
    explainRefusal(e, dest, folder);
    if (e.immutable)
        return e;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return failure("cannot replace", dest, errno);
    return std::nullopt;
}

// ---------------------------------------------------------------- The journal of a Save of several files
//
// Once every new file is whole, synced and named beside the file it
// replaces, a journal beside the script lists them; only then are they
// renamed into place, and the journal goes last. A Save stopped midway
// leaves the journal, and the next start finishes it one way or the other,
// so that the files are never half old, half new.

struct JournalEntry {
    std::string target;      // the file replaced
    std::string ready;       // its new content, whole, under a hidden name
    ino_t readyInode = 0;    // that new file: in place once the target is it
    ino_t formerInode = 0;   // the file replaced, 0 when there was none
    std::string backup;      // the backup this Save made of it, empty for none
    ino_t backupInode = 0;
};

constexpr std::string_view kJournalHeader = "wevelconf journal 1";
constexpr std::string_view kJournalEnd = "end";
constexpr std::size_t kJournalFields = 6;

std::string journalPath(const std::string& script)
{
    return folderOf(script) + "/" + temporaryPrefix(script) + "journal";
}

// NUL between the fields: the one byte no path holds.
std::string journalText(const std::vector<JournalEntry>& entries)
{
    std::string text(kJournalHeader);
    text.push_back('\0');
    for (const JournalEntry& e : entries) {
        for (const std::string& field : {e.target, e.ready, std::to_string(e.readyInode),
                                         std::to_string(e.formerInode), e.backup, std::to_string(e.backupInode)}) {
            text += field;
            text.push_back('\0');
        }
    }
    text += kJournalEnd;
    text.push_back('\0');
    return text;
}

bool readJournalText(std::string_view text, std::vector<JournalEntry>& entries)
{
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string_view::npos)
            return false;
        fields.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 2 || fields.front() != kJournalHeader || fields.back() != kJournalEnd
        || (fields.size() - 2) % kJournalFields != 0)
        return false;
    const auto number = [](const std::string& s) { return static_cast<ino_t>(std::strtoull(s.c_str(), nullptr, 10)); };
    for (std::size_t i = 1; i + 1 < fields.size(); i += kJournalFields)
        entries.push_back(JournalEntry{fields[i], fields[i + 1], number(fields[i + 2]), number(fields[i + 3]),
                                       fields[i + 4], number(fields[i + 5])});
    return true;
}

ino_t inodeAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void syncFolderOf(const std::string& path)
{
    const int dirFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Puts every new file in place, when each is either whole beside its
// target or already in place. False, with nothing more renamed than
// before, when one of them is neither; false too when a rename fails.
bool putInPlace(const std::vector<JournalEntry>& entries, FileResult& error)
{
    for (const JournalEntry& e : entries)
        if (inodeAt(e.target) != e.readyInode && inodeAt(e.ready) != e.readyInode)
            return false;
    for (const JournalEntry& e : entries) {
        if (inodeAt(e.target) == e.readyInode)
            continue;
        if (::rename(e.ready.c_str(), e.target.c_str()) != 0) {
            FileError f = failure("cannot put in place the new", e.target, errno);
            explainRefusal(f, e.target, folderOf(e.target));
            error = about(f, e.target);
            return false;
        }
        syncFolderOf(e.target);
    }
    return true;
}

// Puts every file back as it was, from the backup the Save made of it.
FileResult putBack(const std::vector<JournalEntry>& entries)
{
    FileResult error;
    for (const JournalEntry& e : entries) {
        if (inodeAt(e.ready) == e.readyInode)
            ::unlink(e.ready.c_str());
        const ino_t now = inodeAt(e.target);
        if (e.formerInode != 0 && now == e.formerInode)
            continue; // never replaced
        if (e.formerInode == 0) {
            if (now == e.readyInode)
                ::unlink(e.target.c_str());
            continue;
        }
        std::string content;
        FileResult problem;
        if (e.backup.empty() || inodeAt(e.backup) != e.backupInode)
            problem = FileError{"cannot put back " + e.target + ": the backup this Save made of it is gone"};
        else if (!(problem = readWholeFile(e.backup, content)))
            problem = writeFileAtomically(e.target, content);
        if (problem && !error)
            error = about(*problem, e.target);
    }
    return error;
}

} // namespace

FinishedSave finishInterruptedSave(const std::string& scriptPath)
{
    FinishedSave done;
    FileResult error;
    const std::string script = resolveLinks(scriptPath, error);
    const std::string journal = journalPath(script);
    struct stat st;
    if (error || ::lstat(journal.c_str(), &st) != 0)
        return done;
    // A Save running in another window now owns the journal it wrote.
    SaveLock lock;
    if (SaveLock::take(script, std::chrono::milliseconds(0), lock) == SaveLock::Outcome::Busy)
        return done;
    std::string text;
    std::vector<JournalEntry> entries;
    if (readWholeFile(journal, text) || !readJournalText(text, entries)) {
        // Not one of ours, or not whole: written before any rename, so
        // nothing was replaced; the new files are leftovers.
        if (S_ISREG(st.st_mode) && ::unlink(journal.c_str()) == 0)
            syncFolderOf(journal);
        return done;
    }
    for (const JournalEntry& e : entries)
        done.files.push_back(e.target);
    FileResult renameError;
    if (putInPlace(entries, renameError)) {
        done.outcome = FinishedSave::Outcome::PutInPlace;
    } else {
        done.error = putBack(entries);
        done.outcome = done.error ? FinishedSave::Outcome::Failed : FinishedSave::Outcome::PutBack;
    }
    ::unlink(journal.c_str());
    syncFolderOf(journal);
    return done;
}

FileResult saveWithBackup(const std::string& path, const ByteSource& source, SaveOptions options)
{
    return saveFilesTogether({FileToSave{path, source, options}}, options);
}

FileResult saveFilesTogether(const std::vector<FileToSave>& files, const SaveOptions& how)
{
    if (files.empty())
        return std::nullopt;
    std::vector<FileInSave> all(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileInSave& f = all[i];
        f.file = &files[i];
        FileResult error;
        f.target = resolveLinks(files[i].path, error);
        if (error)
            return about(*error, files[i].path);
        // Refused before waiting for the lock: no wait makes a pipe a file.
        if (FileResult e = attributesFor(f.target, f.attributes))
            return about(*e, files[i].path);
        f.backup = files[i].path + ".bak";
    }
    const std::string& target = all.front().target;

    // One lock, the script's, for all the files of the Save.
    SaveLock lock;
    const SaveLock::Outcome locked = SaveLock::take(target, saveLockWait(), lock, how.keepWaiting);
    if (locked == SaveLock::Outcome::Stopped) {
        FileError e{"stopped waiting for another wevelconf window to finish saving " + target};
        e.code = ECANCELED;
        return e;
    }
    if (locked == SaveLock::Outcome::Busy) {
        const long long ms = saveLockWait().count();
        FileError e{"waited " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms")
                    + " for another wevelconf window to finish saving " + target};
        e.code = EWOULDBLOCK;
        return e;
    }
    // Without a lock another window's Save could interleave with this one;
    // only the user may decide to go on all the same.
    if (locked == SaveLock::Outcome::Unlocked && !how.allowUnlocked) {
        FileError e{"cannot lock " + target + " against the Save of another wevelconf window: neither "
                    + saveLockPath(target) + " nor the script's folder can be locked"};
        e.noLock = true;
        return e;
    }
    reachSaveStep(SaveStep::LockTaken, target);

    // Every file is looked at before any is written: what refuses one of
    // them stops the Save with none replaced.
    for (FileInSave& f : all) {
        const SaveOptions& options = f.file->options;
        // Taken again under the lock: the Save of the window that held it
        // may have put a new file in place.
        f.attributes = Attributes{};
        if (FileResult e = attributesFor(f.target, f.attributes))
            return about(*e, f.file->path);
        f.attributes.mayLoseExtended = how.allowLosingAttributes;
        // A file given passwords is for its owner alone (the user chose so).
        if (options.ownerOnly) {
            f.attributes.mode &= ~mode_t(077);
            std::erase_if(f.attributes.extended,
                          [](const auto& attribute) { return attribute.first == kAclAttribute; });
        }
        if (FileResult e = refusedBeforeWriting(f.target))
            return about(*e, f.file->path);

        // Stamped before reading, so that a write made while the file is
        // read shows in the stamp. Under the lock, only another program can
        // change it.
        f.onDisk = stampOf(f.target);
        // The former content is read only to be kept: a Save without a
        // backup neither needs it nor fails when it cannot be read.
        f.missing = !f.onDisk.exists;
        if (options.keepBackup) {
            if (FileResult e = readWholeFile(f.target, f.former, &f.missing))
                return about(*e, f.file->path);
            f.onDisk.hash = hashBytes(f.former);
        }
        // The first look: a file changed since the window read it is not
        // replaced, and its backup is left as it was.
        if (options.expected) {
            const FileStamp& expected = *options.expected;
            bool same = true;
            if (!f.onDisk.exists || f.missing)
                same = true; // removed: nobody's work is lost by writing it anew
            else if (!expected.exists)
                same = false; // made by someone else since
            else if (options.keepBackup)
                same = f.onDisk.hash == expected.hash;
            else
                same = stillHolds(f.target, expected);
            if (!same) {
                FileError e{f.target + " was changed by another program since wevelconf read it"};
                e.changedOnDisk = true;
                return about(e, f.file->path);
            }
            if (!options.keepBackup)
                f.onDisk.hash = expected.hash;
        }
        if (f.missing)
            f.onDisk = FileStamp{};
    }

    // Whatever fails before the new files are in place leaves every file
    // and every backup as it was.
    const auto undo = [&](FileError e) {
        for (FileInSave& f : all) {
            if (!f.ready.path.empty() && inodeAt(f.ready.path) == f.ready.inode)
                ::unlink(f.ready.path.c_str());
            restoreBackup(f, e);
        }
        return e;
    };

    // The backup there before this Save keeps a second, hidden name until
    // the new file is in place, and gets its own name back should the
    // Save fail: only a Save that succeeds replaces it. Where the file
    // system has no hard links it is replaced at once, as it must be.
    for (FileInSave& f : all) {
        const SaveOptions& options = f.file->options;
        if (f.missing || !options.keepBackup)
            continue;
        struct stat there;
        if (::lstat(f.backup.c_str(), &there) == 0) {
            if (!S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode))
                return undo(about(FileError{"cannot keep the former file as " + f.backup + ": it is "
                                            + kindOf(there.st_mode)},
                                  f.file->path));
            f.hadBackup = true;
            for (int attempt = 0; attempt < 100; ++attempt) {
                // Not followed: a link at the backup's name is kept as a link.
                std::string name = folderOf(f.backup) + "/" + temporaryPrefix(f.backup) + randomSuffix();
                if (::linkat(AT_FDCWD, f.backup.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
                    f.keptBackup = std::move(name);
                    break;
                }
                if (errno != EEXIST)
                    break;
            }
        } else if (errno != ENOENT) {
            return undo(about(failure("cannot look up", f.backup, errno), f.file->path));
        }
        // The backup gets the file's owner, group, mode and attributes, as
        // the new file does.
        const std::string_view content =
            options.backupContent ? *options.backupContent : std::string_view(f.former);
        const std::string& backup = f.backup;
        const FileResult e = replaceEntry(
            backup, [content](const ByteSink& sink) { return sink(content); }, f.attributes, [&backup] {
                reachSaveStep(SaveStep::BackupWritten, backup);
                return Placement::Replace;
            });
        if (e) {
            // Not even the backup could be made for certain: the file is
            // not touched, and the backup stays as it was.
            FileError error = *e;
            if (error.replaced) {
                f.madeBackup = true;
                error.replaced = false;
            } else if (!f.keptBackup.empty()) {
                ::unlink(f.keptBackup.c_str());
                f.keptBackup.clear();
            }
            return undo(about(error, f.file->path));
        }
        f.madeBackup = true;
        f.backupInode = inodeAt(f.backup);
        f.former = std::string();
    }

    // The last look, right before the rename: a program that wrote the
    // file while the new one was being written keeps its version.
    const auto lastLook = [](const FileInSave& f) {
        reachSaveStep(SaveStep::BeforeRename, f.target);
        if (!f.file->options.expected)
            return Placement::Replace;
        if (!f.onDisk.exists)
            return stampOf(f.target).exists ? Placement::Refuse : Placement::Create;
        if (!stampOf(f.target).exists)
            return Placement::Create; // removed meanwhile: written anew
        return stillHolds(f.target, f.onDisk) ? Placement::Replace : Placement::Refuse;
    };

    if (all.size() == 1) {
        FileInSave& f = all.front();
        FileResult result = replaceEntry(f.target, f.file->source, f.attributes, [&] { return lastLook(f); });
        if (result && !result->replaced) {
            // The script stays as it was, and so does its backup.
            restoreBackup(f, *result);
            return about(*result, f.file->path);
        }
        if (!f.keptBackup.empty())
            ::unlink(f.keptBackup.c_str());
        if (!result)
            reachSaveStep(SaveStep::Saved, f.target);
        return result ? about(*result, f.file->path) : result;
    }

    // Several files: each new one whole and named beside its target first.
    for (FileInSave& f : all)
        if (FileResult e = replaceEntry(f.target, f.file->source, f.attributes, {}, &f.ready))
            return undo(about(*e, f.file->path));
    for (FileInSave& f : all) {
        if (lastLook(f) == Placement::Refuse) {
            FileError e{f.target + " was changed by another program during the Save"};
            e.changedOnDisk = true;
            return undo(about(e, f.file->path));
        }
    }
    std::vector<JournalEntry> entries;
    for (const FileInSave& f : all)
        entries.push_back(JournalEntry{f.target, f.ready.path, f.ready.inode, f.onDisk.exists ? f.onDisk.inode : 0,
                                       f.madeBackup ? f.backup : std::string(), f.backupInode});
    const std::string journal = journalPath(target);
    if (FileResult e = writeFileAtomically(journal, journalText(entries), mode_t(0600))) {
        if (!e->replaced)
            return undo(*e);
    }
    reachSaveStep(SaveStep::JournalWritten, journal);

    for (std::size_t i = 0; i < all.size(); ++i) {
        FileInSave& f = all[i];
        if (::rename(f.ready.path.c_str(), f.target.c_str()) != 0) {
            FileError e = failure("cannot put in place the new", f.target, errno);
            explainRefusal(e, f.target, folderOf(f.target));
            e = about(e, f.file->path);
            // Those already in place go back to what they were.
            if (const FileResult back = putBack(entries))
                e.message += "; and " + back->message;
            ::unlink(journal.c_str());
            syncFolderOf(journal);
            return undo(e);
        }
        reachSaveStep(SaveStep::Replaced, f.target);
    }
    // From here on every file is in place; what fails only fails to make
    // it last through a crash.
    FileResult result;
    for (const FileInSave& f : all) {
        const int dirFd = ::open(folderOf(f.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0 || (::fsync(dirFd) != 0 && errno != EINVAL)) {
            if (!result) {
                result = about(failure("cannot make sure the disk keeps the new file in", folderOf(f.target), errno),
                               f.file->path);
                result->replaced = true;
            }
        }
        if (dirFd >= 0)
            ::close(dirFd);
    }
    reachSaveStep(SaveStep::JournalDone, journal);
    ::unlink(journal.c_str());
    syncFolderOf(journal);
    for (const FileInSave& f : all)
        if (!f.keptBackup.empty())
            ::unlink(f.keptBackup.c_str());
    if (!result)
        reachSaveStep(SaveStep::Saved, target);
    return result;
}

FileResult removeLeftoverTemporaries(const std::string& path, std::chrono::system_clock::time_point changedBefore,
                                     const std::vector<std::string>& loaded)
{
    FileResult error;
    const std::string script = resolveLinks(path, error);
    if (error)
        return error;
    // Another window saving now may be between naming its file and renaming
    // it; none of what is there is then a leftover. Where no lock can be had
    // at all, that cannot be told, so nothing is removed.
    SaveLock lock;
    if (SaveLock::take(script, std::chrono::milliseconds(0), lock) != SaveLock::Outcome::Taken)
        return std::nullopt;
    struct stat st;
    // Without a script, only the user's own files are theirs to remove.
    const uid_t scriptOwner = ::stat(script.c_str(), &st) == 0 ? st.st_uid : ::geteuid();

    const auto cutoff = std::chrono::duration_cast<std::chrono::nanoseconds>(changedBefore.time_since_epoch());
    const auto older = [&](const struct stat& file) {
        return std::chrono::seconds(file.st_ctim.tv_sec) + std::chrono::nanoseconds(file.st_ctim.tv_nsec) < cutoff;
    };
    // Beside the script, the files it loads that a Save may replace, and
    // the backups of each.
    std::vector<std::string> beside{script, path + ".bak"};
    for (const std::string& file : loaded) {
        FileResult ignored;
        beside.push_back(resolveLinks(file, ignored));
        beside.push_back(file + ".bak");
    }
    for (const std::string& dest : beside) {
        const std::string folder = folderOf(dest);
        const std::string prefix = temporaryPrefix(dest);
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            if (errno != ENOENT && !error)
                error = failure("cannot look for leftover temporary files in", folder, errno);
            continue;
        }
        const int dirFd = ::dirfd(dir);
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (!isTemporaryName(name, prefix))
                continue;
            struct stat file;
            if (::fstatat(dirFd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode))
                continue;
            if (file.st_uid != ::geteuid() && file.st_uid != scriptOwner)
                continue;
            // The change time, which moves with every write and cannot be set back.
            if (!older(file))
                continue;
            if (::unlinkat(dirFd, entry->d_name, 0) != 0 && errno != ENOENT && !error)
                error = failure("cannot remove the leftover temporary file", folder + "/" + std::string(name), errno);
        }
        ::closedir(dir);
    }
    return error;
}

} // namespace wevel
