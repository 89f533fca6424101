// File input and output of the kelvor tool; "-" stands for standard input or output.
//
// Input is checked before it is read: a directory is refused, and nothing is read past a limit
// given by the caller, so a device or FIFO without an end (/dev/zero, an endless pipe) stops
// with a message instead of filling the memory.
//
// Output to a named regular file goes to a new file in the target's folder, which is flushed and
// synced and only then given the target's name (the folder is synced after that). On Linux the
// new file has no name while it is written (O_TMPFILE), so nothing can be left behind; elsewhere,
// or where the file system refuses such files, it has a hidden temporary name that a failure or
// a terminating signal removes. So the target is either the complete new file or left as it was.
// A symbolic link stays a link and the file it leads to is written (created, for a dangling
// link); a replaced file's owner, group and permissions are kept as far as the process may set
// them; a new file gets 0666 less the umask. A file with other hard links gets a new file under
// this name, the other names keep the old contents. Standard output, devices and FIFOs are
// written directly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kelvor::tool {

// Largest JPEG file the tool reads: well above what 2^30 pixels take at any quality.
inline constexpr uint64_t kMaxJpegFileBytes = uint64_t{1} << 30;

// An opened input: a regular file, standard input, a FIFO or a device. Throws ToolError when
// `path` cannot be opened or is a directory.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Appends up to `count` bytes to `buffer`; returns how many came (fewer only at the end).
    // Throws ToolError on a read error.
    size_t read(std::vector<uint8_t>& buffer, size_t count);
    // Reads up to `count` bytes to `to`; returns how many came (fewer only at the end).
    size_t read(uint8_t* to, size_t count);
    // Reads until `buffer` holds `total` bytes or the input ends, in pieces that double, so a
    // short pipe never costs the whole promised size.
    void readUpTo(std::vector<uint8_t>& buffer, uint64_t total);
    // True when at least one more byte follows (it is consumed).
    bool hasMore();
    // The size of a regular file; -1 for pipes, devices and standard input from them.
    int64_t regularSize() const { return regularSize_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool isStdin_ = false;
    int64_t regularSize_ = -1;
};

// All bytes of `path`, at most `maxBytes` of them: more is refused with ToolError. `checkStart`,
// when given, sees the first bytes (up to 64 KiB) before the rest is read, and may throw; so an
// input that is plainly of the wrong kind is refused without reading it all.
std::vector<uint8_t> readFile(const std::string& path, uint64_t maxBytes,
                              const std::function<void(const std::vector<uint8_t>&)>& checkStart = {});

// An output being written; see the top of this file. Nothing reaches a named regular target
// until commit().
class OutputFile {
public:
    // `allowUnnamed` false takes the temporary name even where an unnamed file could be made,
    // as on a file system without them (for the tests of that path).
    explicit OutputFile(const std::string& path, bool allowUnnamed = true);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, size_t size);
    // Flushes and syncs the data and puts the file in place. Throws ToolError.
    void commit();

    // True while the data go to an unnamed file.
    bool unnamed() const { return unnamed_; }

private:
    void discard();
    void removeTemp();
    void placeUnnamed();

    std::string path_;   // the file written: the path given, its symbolic links followed
    std::string shown_;  // the path given, for messages
    std::string tempPath_;  // the temporary name while one exists
    std::FILE* file_ = nullptr;
    bool isStdout_ = false;
    bool unnamed_ = false;
    bool failed_ = false;
};

// Writes `bytes` to `path` through an OutputFile. Throws ToolError.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The same for a file made of two pieces (a header and a body), without joining them first.
void writeFile(const std::string& path, const void* first, size_t firstSize, const void* second, size_t secondSize);

// Installs the handlers that remove a pending temporary file on every terminating signal that
// can be caught (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU,
// SIGVTALRM, SIGPROF; SIGINT, SIGTERM and SIGBREAK on Windows), leaving ignored ones ignored;
// main() calls it once.
void installOutputCleanup();

}  // namespace kelvor::tool
