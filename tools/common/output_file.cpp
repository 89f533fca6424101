// All-or-nothing output: a temporary file next to the target, synced, then renamed over it;
// removed on failure and on SIGINT/SIGTERM.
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

// The temporary file a signal handler must remove: set while an OutputFile is open. Plain
// storage, so the handler touches nothing but this buffer and the file system.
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

// Creates a new file next to `target` that no other process uses; returns it open for writing
// and sets `tempPath`, or null with errno set.
std::FILE* createTemp(const std::string& target, std::string& tempPath, [[maybe_unused]] const FileInfo& existing) {
    std::string folder, name;
    splitPath(target, folder, name);
    const std::string prefix = (folder == "." ? std::string() : folder) + "." + name + ".kelvor-";
#ifdef _WIN32
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + std::to_string(_getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = _open(tempPath.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            setPendingTemp(tempPath);
            return _fdopen(fd, "wb");
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
#else
    std::vector<char> pattern(prefix.begin(), prefix.end());
    for (char c : std::string("XXXXXX")) pattern.push_back(c);
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return nullptr;
    tempPath = pattern.data();
    setPendingTemp(tempPath);
    // mkstemp makes the file private; the output gets the target's permissions, or those of a
    // new file.
    mode_t mode = static_cast<mode_t>(existing.mode & 07777);
    if (existing.kind != FileKind::Regular) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = static_cast<mode_t>(0666 & ~mask);
    }
    if (fchmod(fd, mode) != 0) {
        // Not fatal: the data are what matters.
    }
    std::FILE* f = fdopen(fd, "wb");
    if (!f) close(fd);
    return f;
#endif
}

bool syncToDisk(std::FILE* f) {
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // rename() does not replace an existing file on Windows.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    errno = EACCES;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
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
    std::string target = path;
#ifndef _WIN32
    // A symbolic link stays a link: the file it points to is the one replaced.
    struct stat linkInfo;
    if (lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) target = resolved;
    }
#endif
    path_ = target;
    file_ = createTemp(target, tempPath_, existing);
    if (!file_) {
        const std::string why = systemReason();
        if (!tempPath_.empty()) std::remove(tempPath_.c_str());
        clearPendingTemp();
        throw ToolError("cannot create " + path + ": " + why);
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (isStdout_ || !file_) return;
    std::fclose(file_);
    file_ = nullptr;
    if (!tempPath_.empty()) std::remove(tempPath_.c_str());
    clearPendingTemp();
}

void OutputFile::write(const void* data, size_t size) {
    if (size == 0 || failed_) return;
    if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
}

void OutputFile::commit() {
    const std::string shown = path_;
    bool ok = !failed_ && std::fflush(file_) == 0;
    if (isStdout_) {
        if (!ok) throw ToolError("cannot write standard output: " + systemReason());
        return;
    }
    if (ok && !tempPath_.empty()) ok = syncToDisk(file_);
    const std::string why = ok ? std::string() : systemReason();
    if (tempPath_.empty()) {
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok) throw ToolError("cannot write " + shown + ": " + (why.empty() ? systemReason() : why));
        return;
    }
    if (!ok) {
        discard();
        throw ToolError("cannot write " + shown + ": " + why);
    }
    ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok || !replaceFile(tempPath_, path_)) {
        const std::string failure = systemReason();
        std::remove(tempPath_.c_str());
        clearPendingTemp();
        throw ToolError("cannot write " + shown + ": " + failure);
    }
    clearPendingTemp();
    tempPath_.clear();
}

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
    std::signal(SIGINT, removePendingTempAndDie);
    std::signal(SIGTERM, removePendingTempAndDie);
#ifndef _WIN32
    std::signal(SIGHUP, removePendingTempAndDie);
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which is reported and
    // cleaned up, instead of the process being killed with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace kelvor::tool
