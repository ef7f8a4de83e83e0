/*
 * Reads and writes whole files through POSIX calls. A write follows symbolic links to the real
 * file, writes a hidden temporary copy beside it through a source callback, gives it the old owner
 * and permissions, syncs it, renames it over the file and syncs the folder. Failures come back as
 * a FileError whose message names the path and the system's error text; `replaced` is set when the
 * rename has happened but the folder sync failed. saveWithBackup first copies the current contents
 * to the ".bak" file, then writes. readWholeFile accepts only regular files and reads them into
 * the string in place.
 */
#include "AtomicFile.h"

#include "HugePages.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wevel {

namespace {

// Gives, for example, "cannot open /home/u/x: No such file or directory".
FileError failure(std::string_view what, const std::string& path, int err)
{
    std::string message(what);
    message.append(" ").append(path).append(": ").append(std::strerror(err));
    return {message};
}

// "a" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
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

// write may take fewer bytes than asked, so this loops; EINTR retries, and a zero return is turned
// into EIO so that callers always find errno set on false.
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

namespace {

// Restores errno after close, so the message built next names the failure that led here rather
// than one from close.
int closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

} // namespace

// HOME wins over the password database; when neither gives a folder, home is empty and
// "~/.wevelrc" becomes "/.wevelrc".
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

// Follows at most 40 links, a relative target taken against the link's own folder. A path that
// does not exist is returned without an error, so a new file can be created there; any other
// lookup failure sets `error`.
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
        // A link's size is its target's length; when it reports 0, PATH_MAX is used. The extra
        // byte lets a full buffer be told apart from a target that exactly fits.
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
    // Checked on the open descriptor, so the file read is the one checked.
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
            // A file that grew since fstat, or that reports size 0, is read on by doubling the
            // room, or adding at least 64 KiB.
            if (contents.capacity() == used)
                contents.reserve(std::max<std::size_t>(contents.capacity() * 2, used + 65536));
            // read writes only within the string's size; the resize to `used` after the loop drops
            // the unfilled tail.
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
        // A fresh string, not clear(), so the memory already taken is given back.
        contents = std::string();
        return failure("cannot read", path, ENOMEM);
    }
    contents.resize(used);
    ::close(fd);
    return std::nullopt;
}

FileResult writeFileAtomically(const std::string& path, std::string_view data,
                               std::optional<mode_t> mode)
{
    return writeFileAtomically(path, [data](const ByteSink& sink) { return sink(data); }, mode);
}

// The order matters: the copy is written, owned, given its mode and synced before the rename, so
// the file's name always holds either the whole old file or the whole new one.
FileResult writeFileAtomically(const std::string& path, const ByteSource& source,
                               std::optional<mode_t> mode)
{
    FileResult error;
    const std::string dest = resolveLinks(path, error);
    if (error)
        return error;

    struct stat former;
    bool exists = true;
    if (::stat(dest.c_str(), &former) != 0) {
        if (errno != ENOENT)
            return failure("cannot look up", dest, errno);
        exists = false;
    }

    const std::string folder = folderOf(dest);
    // Hidden beside the file it replaces: ".wevelrc.Ab12Cd".
    const std::string base = baseName(dest);
    // "/home/u/.wevelrc" gives "/home/u/.wevelrc.XXXXXX" and "notes" gives "./.notes.XXXXXX";
    // being in the same folder keeps the rename on one filesystem.
    std::string tmp = folder + "/" + (!base.empty() && base.front() == '.' ? "" : ".") + base + ".XXXXXX";
    // mkostemp creates the file with O_EXCL and mode 0600: no other user can
    // open it at any moment, whatever it will hold.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return failure("cannot create the new copy of", dest, errno);

    // Named after the file it replaces: the user knows no other.
    auto fail = [&](std::string_view what) {
        const FileError e = failure(what, dest, errno);
        ::unlink(tmp.c_str());
        return e;
    };

    if (!source([fd](std::string_view piece) { return writeAll(fd, piece); }))
        return closeKeepingErrno(fd), fail("cannot write the new copy of");
    // fchown is tried only when the old file's owner or group differs from the process's own.
    if (exists && (former.st_uid != ::geteuid() || former.st_gid != ::getegid())) {
        // Only root may give a file away; for anyone else the new file stays theirs.
        if (::fchown(fd, former.st_uid, former.st_gid) != 0 && errno != EPERM)
            return closeKeepingErrno(fd), fail("cannot give the new copy the owner of");
    }
    // An explicit mode first, then the old file's permission bits, then 0600 for a new file.
    const mode_t newMode = mode ? *mode : exists ? (former.st_mode & 07777) : mode_t(0600);
    if (::fchmod(fd, newMode) != 0)
        return closeKeepingErrno(fd), fail("cannot give the new copy the permissions of");
    if (::fsync(fd) != 0)
        return closeKeepingErrno(fd), fail("cannot write to the disk the new copy of");
    if (::close(fd) != 0)
        return fail("cannot finish the new copy of");
    // The rename replaces the file in one step; until it happens, a failure leaves the old file
    // untouched and removes the copy.
    if (::rename(tmp.c_str(), dest.c_str()) != 0)
        return fail("cannot put the new copy in place of");

    // The rename is durable only once the folder itself is synced.
    auto notSynced = [&](std::string_view what) {
        FileError e = failure(what, folder, errno);
        // `replaced` tells the caller the new contents are already in place even though this call
        // failed.
        e.replaced = true;
        return e;
    };
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return notSynced("cannot make sure the disk keeps the change to the folder");
    // EINVAL is passed over: some filesystems cannot sync a folder.
    if (::fsync(dirFd) != 0 && errno != EINVAL)
        return closeKeepingErrno(dirFd), notSynced("cannot make sure the disk keeps the change to the folder");
    if (::close(dirFd) != 0)
        return notSynced("cannot make sure the disk keeps the change to the folder");
    return std::nullopt;
}

FileResult saveWithBackup(const std::string& path, std::string_view data)
{
    return saveWithBackup(path, [data](const ByteSink& sink) { return sink(data); });
}

// The backup goes to `path` plus ".bak", beside the name given rather than beside a link's target,
// and keeps the old file's permission bits. A missing file gets no backup; a failed backup stops
// before the file is touched.
FileResult saveWithBackup(const std::string& path, const ByteSource& source)
{
    FileResult error;
    const std::string target = resolveLinks(path, error);
    if (error)
        return error;

    std::string former;
    bool missing = false;
    if (FileResult e = readWholeFile(target, former, &missing))
        return e;
    if (!missing) {
        struct stat st;
        if (::stat(target.c_str(), &st) != 0)
            return failure("cannot look up", target, errno);
        if (FileResult e = writeFileAtomically(path + ".bak", former, st.st_mode & 07777))
            return e;
    }
    return writeFileAtomically(path, source);
}

} // namespace wevel
