// All-or-nothing output. On Linux the data go into an unnamed file in the target's folder
// (O_TMPFILE), which gets its name only once it is complete and synced: a process killed by any
// signal, SIGKILL included, leaves nothing behind. Where the file system has no unnamed files,
// a hidden temporary name next to the target is used instead, removed on failure and on the
// terminating signals that can be caught. Either way the folder is synced after the name is
// given, so a power cut cannot lose a finished output.
#include <cerrno>
#include <csignal>
#include <cstring>

#include "file_info.h"
#include "file_io.h"
#include "tool_error.h"

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelvor::tool {
namespace {

// The signals whose default action ends the process and that a handler can catch: each one
// removes the pending temporary file first. (SIGXFSZ is ignored instead, see below.)
#ifdef _WIN32
const int kCleanupSignals[] = {SIGINT, SIGTERM,
#ifdef SIGBREAK
                               SIGBREAK
#endif
};
#else
const int kCleanupSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                               SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
#endif

// The temporary file a signal handler must remove: set while a named temporary file exists.
// Plain storage, so the handler touches nothing but this buffer and the file system.
char g_pendingTemp[4096];
volatile std::sig_atomic_t g_hasPendingTemp = 0;

extern "C" void removePendingTempAndDie(int signal) {
    if (g_hasPendingTemp) {
#ifdef _WIN32
        _unlink(g_pendingTemp);
#else
        unlink(g_pendingTemp);
#endif
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void setPendingTemp(const std::string& path) {
    if (path.size() >= sizeof g_pendingTemp) return;
    std::memcpy(g_pendingTemp, path.c_str(), path.size() + 1);
    g_hasPendingTemp = 1;
}

void clearPendingTemp() { g_hasPendingTemp = 0; }

#ifndef _WIN32
// Holds the cleanup signals back while a temporary name comes into being or goes away, so that
// the name and g_pendingTemp always agree when a handler runs.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};
#endif

// The folder part of `path` ("." for a bare name) and the name part.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
#ifdef _WIN32
    const size_t cut = path.find_last_of("/\\:");
#else
    const size_t cut = path.rfind('/');
#endif
    if (cut == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = path.substr(0, cut + 1);
        name = path.substr(cut + 1);
    }
}

#ifndef _WIN32
// The folder of `path` as a name of its own: "." for a bare name, no trailing separator except
// for the root.
std::string folderOf(const std::string& path) {
    std::string folder, name;
    splitPath(path, folder, name);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
#endif

// ".NAME.kelvor-" in the folder of `target`: the start of every temporary name.
std::string tempPrefix(const std::string& target) {
    std::string folder, name;
    splitPath(target, folder, name);
    return (folder == "." ? std::string() : folder) + "." + name + ".kelvor-";
}

#ifndef _WIN32
// The file that `path` names once its symbolic links are followed, whether or not that file
// exists: writing through a dangling link creates the file it points to, as a plain open would,
// and the link stays. False with errno set (ELOOP past 40 links, as the kernel allows).
bool followLinks(const std::string& path, std::string& target) {
    target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n < 0) return false;
        if (static_cast<size_t>(n) >= sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string to(link, static_cast<size_t>(n));
        // A relative link is relative to the folder that holds it.
        const std::string folder = folderOf(target);
        target = to[0] == '/' || folder == "." ? to : folder == "/" ? folder + to : folder + "/" + to;
    }
    errno = ELOOP;
    return false;
}

// "/proc/self/fd/N": the name through which linkat() gives an unnamed file a name without
// privileges (linkat's AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH).
std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in `folder`, or -1 where the file system (or an old kernel) has none, or
// /proc is missing so it could never be named. Its mode is 0666 less the umask, as for any new
// file.
int openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (stat(procPathOf(fd).c_str(), &st) != 0) {
        close(fd);
        return -1;
    }
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

// A new file under a fresh name starting with `prefix`; -1 with errno set. The cleanup signals
// must be held back by the caller.
int openNamed(const std::string& prefix, std::string& tempPath) {
    std::string pattern = prefix + "XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return -1;
    tempPath = pattern;
    setPendingTemp(tempPath);
    // mkstemp makes the file private; a new output gets the mode of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    return fd;
}

// An output that replaces a file takes over its owner, group and permissions, as far as the
// process may give them away: any owner for root, a group the user belongs to otherwise. The
// owner is set first, since changing it clears the set-user-ID and set-group-ID bits.
void takeOverAttributes(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)fchmod(fd, old.st_mode & 07777);
}

// Makes the name change in `folder` durable. A file system that cannot sync a folder says
// EINVAL and offers no other way; the output is in place either way.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (fsync(fd) != 0 && errno != EINVAL)
        warn("the folder of the output could not be synced (" + systemReason() +
             "): the new name may not survive a power cut");
    close(fd);
}
#endif

bool syncToDisk(std::FILE* f) {
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // rename() does not replace an existing file on Windows. MOVEFILE_WRITE_THROUGH returns only
    // once the move is on the disk: the folder sync of the other systems.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED && infoOf(to).kind == FileKind::Directory ? EISDIR : EACCES;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

#ifdef _WIN32
// A new file under a fresh name starting with `prefix`. It may be deleted while open
// (FILE_SHARE_DELETE), so the signal handler, which runs on another thread, can remove it.
std::FILE* openNamedWindows(const std::string& prefix, std::string& tempPath) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            prefix + std::to_string(_getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const HANDLE h = CreateFileA(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            errno = GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
            return nullptr;
        }
        tempPath = candidate;
        setPendingTemp(tempPath);
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(h);
            return nullptr;
        }
        std::FILE* f = _fdopen(fd, "wb");
        if (!f) _close(fd);
        return f;
    }
    errno = EEXIST;
    return nullptr;
}
#endif

}  // namespace

OutputFile::OutputFile(const std::string& path, bool allowUnnamed) : path_(path), shown_(path) {
    isStdout_ = path == "-";
    if (isStdout_) {
        file_ = binary(stdout);
        return;
    }
    const FileInfo existing = infoOf(path);
    if (existing.kind == FileKind::Directory) throw ToolError("cannot create " + path + ": it is a directory");
    if (existing.kind == FileKind::Other) {
        // A device or FIFO: there is nothing to replace, and a temporary file would not reach it.
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) throw ToolError("cannot open " + path + ": " + systemReason());
        return;
    }
#ifdef _WIN32
    (void)allowUnnamed;
    file_ = openNamedWindows(tempPrefix(path), tempPath_);
#else
    // A symbolic link stays a link: the file it leads to is the one written.
    if (!followLinks(path, path_)) throw ToolError("cannot create " + path + ": " + systemReason());
    struct stat old;
    const bool replacing = stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    int fd = allowUnnamed ? openUnnamed(folderOf(path_)) : -1;
    if (fd >= 0) {
        unnamed_ = true;
    } else {
        const SignalsHeld held;
        fd = openNamed(tempPrefix(path_), tempPath_);
    }
    if (fd >= 0) {
        if (replacing) takeOverAttributes(fd, old);
        file_ = fdopen(fd, "wb");
        if (!file_) {
            const int saved = errno;
            close(fd);
            errno = saved;
        }
    }
#endif
    if (!file_) {
        const std::string why = systemReason();
        removeTemp();
        throw ToolError("cannot create " + path + ": " + why);
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::removeTemp() {
    if (tempPath_.empty()) return;
#ifndef _WIN32
    const SignalsHeld held;
#endif
    std::remove(tempPath_.c_str());
    clearPendingTemp();
    tempPath_.clear();
}

void OutputFile::discard() {
    if (isStdout_ || !file_) return;
    std::fclose(file_);  // an unnamed file goes with it
    file_ = nullptr;
    removeTemp();
}

void OutputFile::write(const void* data, size_t size) {
    if (size == 0 || failed_) return;
    if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
}

void OutputFile::commit() {
    bool ok = !failed_ && std::fflush(file_) == 0;
    if (isStdout_) {
        if (!ok) throw ToolError("cannot write standard output: " + systemReason());
        return;
    }
    const bool direct = tempPath_.empty() && !unnamed_;
    if (direct) {
        const std::string why = ok ? std::string() : systemReason();
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok) throw ToolError("cannot write " + shown_ + ": " + (why.empty() ? systemReason() : why));
        return;
    }
    if (ok) ok = syncToDisk(file_);
    if (!ok) {
        const std::string why = systemReason();
        discard();
        throw ToolError("cannot write " + shown_ + ": " + why);
    }
#ifndef _WIN32
    if (unnamed_) {
        placeUnnamed();
        return;
    }
#endif
    ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok || !replaceFile(tempPath_, path_)) {
        const std::string why = systemReason();
        removeTemp();
        throw ToolError("cannot write " + shown_ + ": " + why);
    }
    {
#ifndef _WIN32
        const SignalsHeld held;
#endif
        clearPendingTemp();
        tempPath_.clear();
    }
#ifndef _WIN32
    syncFolder(folderOf(path_));
#endif
}

#ifndef _WIN32
// The unnamed file, complete and synced, gets the target's name: directly when there is no
// file of that name (linkat never replaces one), otherwise under a fresh temporary name that is
// then renamed over the target. Only that short step has a name to clean up after a signal.
void OutputFile::placeUnnamed() {
    const std::string from = procPathOf(fileno(file_));
    bool ok = linkat(AT_FDCWD, from.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!ok && errno == EEXIST) {
        const std::string prefix = tempPrefix(path_);
        for (unsigned attempt = 0; attempt < 100 && !ok; ++attempt) {
            const SignalsHeld held;
            const std::string candidate =
                prefix + std::to_string(getpid()) + "-" + std::to_string(attempt);
            if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempPath_ = candidate;
                setPendingTemp(tempPath_);
                ok = true;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (ok) ok = replaceFile(tempPath_, path_);
        if (ok) {
            const SignalsHeld held;
            clearPendingTemp();
            tempPath_.clear();
        }
    }
    const std::string why = ok ? std::string() : systemReason();
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        removeTemp();
        throw ToolError("cannot write " + shown_ + ": " + (why.empty() ? systemReason() : why));
    }
    syncFolder(folderOf(path_));
}
#endif

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    writeFile(path, bytes.data(), bytes.size(), nullptr, 0);
}

void writeFile(const std::string& path, const void* first, size_t firstSize, const void* second, size_t secondSize) {
    OutputFile out(path);
    out.write(first, firstSize);
    out.write(second, secondSize);
    out.commit();
}

void installOutputCleanup() {
    for (int s : kCleanupSignals) {
#ifdef _WIN32
        std::signal(s, removePendingTempAndDie);
#else
        // A signal the caller ignores (nohup, a shell's trap '' PIPE) stays ignored.
        struct sigaction now;
        if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = removePendingTempAndDie;
        sigemptyset(&act.sa_mask);
        sigaction(s, &act, nullptr);
#endif
    }
#ifndef _WIN32
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which is reported and
    // cleaned up, instead of the process being killed with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace kelvor::tool
