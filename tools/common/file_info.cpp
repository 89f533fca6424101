// File kinds through fstat/stat (_fstat64/_stat64 on Windows).
#include "file_info.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvor::tool {
namespace {

// Any nonzero result, whatever the cause, gives the default FileInfo: kind Missing, size and mode
// 0.
FileInfo describeStat(int result, bool isDir, bool isRegular, int64_t size, unsigned mode) {
    FileInfo info;
    if (result != 0) return info;
    info.kind = isDir ? FileKind::Directory : isRegular ? FileKind::Regular : FileKind::Other;
    // A negative size would wrap to a huge unsigned value, so it counts as 0.
    info.size = size > 0 ? static_cast<uint64_t>(size) : 0;
    // The whole st_mode, file type bits included; createTemp masks it with 07777 before fchmod.
    info.mode = mode;
    return info;
}

}  // namespace

// Call it before another library call can change errno.
std::string systemReason() { return std::strerror(errno); }

std::FILE* binary(std::FILE* f) {
#ifdef _WIN32
    _setmode(_fileno(f), _O_BINARY);
#endif
    return f;
}

FileInfo infoOf(std::FILE* f) {
#ifdef _WIN32
    struct _stat64 st;
    const int r = _fstat64(_fileno(f), &st);
    return describeStat(r, r == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR, r == 0 && (st.st_mode & _S_IFMT) == _S_IFREG,
                        r == 0 ? st.st_size : 0, r == 0 ? st.st_mode : 0);
#else
    struct stat st;
    const int r = fstat(fileno(f), &st);
    // Arguments are evaluated before describeStat tests the result, and a failed call leaves st
    // unset, so each field read is guarded by r == 0.
    return describeStat(r, r == 0 && S_ISDIR(st.st_mode), r == 0 && S_ISREG(st.st_mode), r == 0 ? st.st_size : 0,
                        r == 0 ? st.st_mode : 0);
#endif
}

FileInfo infoOf(const std::string& path) {
#ifdef _WIN32
    // The Windows stat refuses a folder named with a trailing separator ("C:\\dir\\").
    std::string name = path;
    // "C:\\dir\\" becomes "C:\\dir", but "C:\\" keeps its separator, since "C:" alone means the
    // drive's current folder.
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\') && name[name.size() - 2] != ':')
        name.pop_back();
    struct _stat64 st;
    const int r = _stat64(name.c_str(), &st);
    return describeStat(r, r == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR, r == 0 && (st.st_mode & _S_IFMT) == _S_IFREG,
                        r == 0 ? st.st_size : 0, r == 0 ? st.st_mode : 0);
#else
    struct stat st;
    // stat follows symbolic links: a link reports its target's kind, a dangling one Missing.
    const int r = stat(path.c_str(), &st);
    return describeStat(r, r == 0 && S_ISDIR(st.st_mode), r == 0 && S_ISREG(st.st_mode), r == 0 ? st.st_size : 0,
                        r == 0 ? st.st_mode : 0);
#endif
}

}  // namespace kelvor::tool
