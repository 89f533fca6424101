// Files are read and written whole through stdio, so a failure is reported with the system's
// reason and nothing is left half-parsed.
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tool_error.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvor::tool {
namespace {

std::string reason() { return std::strerror(errno); }

// Standard input and output carry image bytes: no newline translation on Windows.
std::FILE* binary(std::FILE* f) {
#ifdef _WIN32
    _setmode(_fileno(f), _O_BINARY);
#endif
    return f;
}

}  // namespace

std::vector<uint8_t> readFile(const std::string& path) {
    const bool useStdin = path == "-";
    std::FILE* f = useStdin ? binary(stdin) : std::fopen(path.c_str(), "rb");
    if (!f) throw ToolError("cannot open " + path + ": " + reason());
    // A regular file is read in one piece of its size (plus one byte, to see the end); a pipe
    // in pieces that double.
    size_t want = size_t{1} << 16;
    if (!useStdin && std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size >= 0) want = static_cast<size_t>(size) + 1;
        std::rewind(f);
    }
    std::vector<uint8_t> bytes;
    size_t used = 0;
    for (;;) {
        bytes.resize(used + want);
        const size_t got = std::fread(bytes.data() + used, 1, want, f);
        used += got;
        if (got < want) break;
        want = used;
    }
    bytes.resize(used);
    const bool failed = std::ferror(f) != 0;
    const std::string why = failed ? reason() : std::string();
    if (!useStdin) std::fclose(f);
    if (failed) throw ToolError("cannot read " + path + ": " + why);
    return bytes;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    writeFile(path, bytes.data(), bytes.size(), nullptr, 0);
}

void writeFile(const std::string& path, const void* first, size_t firstSize, const void* second, size_t secondSize) {
    const bool useStdout = path == "-";
    std::FILE* f = useStdout ? binary(stdout) : std::fopen(path.c_str(), "wb");
    if (!f) throw ToolError("cannot create " + path + ": " + reason());
    bool ok = (firstSize == 0 || std::fwrite(first, 1, firstSize, f) == firstSize) &&
              (secondSize == 0 || std::fwrite(second, 1, secondSize, f) == secondSize);
    ok = (useStdout ? std::fflush(f) : std::fclose(f)) == 0 && ok;
    if (!ok) throw ToolError("cannot write " + path + ": " + reason());
}

}  // namespace kelvor::tool
