// Checked input: folders refused, nothing read past what the caller wants or allows.
#include <algorithm>
#include <cstdint>

#include "file_info.h"
#include "file_io.h"
#include "tool_error.h"

namespace kelvor::tool {

InputFile::InputFile(const std::string& path) : path_(path) {
    isStdin_ = path == "-";
    // Checked before opening too: Windows does not open a folder at all, and would only say
    // "permission denied".
    if (!isStdin_ && infoOf(path).kind == FileKind::Directory)
        throw ToolError("cannot read " + path + ": it is a directory");
    file_ = isStdin_ ? binary(stdin) : std::fopen(path.c_str(), "rb");
    if (!file_) throw ToolError("cannot open " + path + ": " + systemReason());
    const FileInfo info = infoOf(file_);
    if (info.kind == FileKind::Directory) {
        if (!isStdin_) std::fclose(file_);
        file_ = nullptr;
        throw ToolError("cannot read " + path + ": it is a directory");
    }
    if (info.kind == FileKind::Regular) regularSize_ = static_cast<int64_t>(info.size);
}

InputFile::~InputFile() {
    if (file_ && !isStdin_) std::fclose(file_);
}

size_t InputFile::read(std::vector<uint8_t>& buffer, size_t count) {
    const size_t at = buffer.size();
    buffer.resize(at + count);
    const size_t got = read(buffer.data() + at, count);
    buffer.resize(at + got);
    return got;
}

size_t InputFile::read(uint8_t* to, size_t count) {
    size_t got = 0;
    while (got < count) {
        const size_t n = std::fread(to + got, 1, count - got, file_);
        got += n;
        if (n == 0) break;
    }
    if (got < count && std::ferror(file_)) throw ToolError("cannot read " + path_ + ": " + systemReason());
    return got;
}

void InputFile::readUpTo(std::vector<uint8_t>& buffer, uint64_t total) {
    if (total > SIZE_MAX) throw ToolError(path_ + ": the image is too large for this system");
    // A regular file is read in one piece of what it holds (of what is wanted); a pipe in
    // pieces that double.
    if (regularSize_ >= 0) {
        const uint64_t end = std::min<uint64_t>(total, static_cast<uint64_t>(regularSize_));
        if (end > buffer.size()) {
            const size_t want = static_cast<size_t>(end - buffer.size());
            if (read(buffer, want) < want) return;  // it ended early
        }
        if (buffer.size() >= total) return;
    }
    size_t piece = size_t{1} << 20;
    while (buffer.size() < total) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece, total - buffer.size()));
        if (read(buffer, want) < want) return;
        if (piece < (size_t{1} << 28)) piece *= 2;
    }
}

bool InputFile::hasMore() {
    const int c = std::fgetc(file_);
    return c != EOF;
}

std::vector<uint8_t> readFile(const std::string& path, uint64_t maxBytes,
                              const std::function<void(const std::vector<uint8_t>&)>& checkStart) {
    InputFile in(path);
    const std::string tooLong = path + ": more than " + std::to_string(maxBytes) +
                                " bytes, the most the tool reads of such a file";
    const int64_t size = in.regularSize();
    if (size >= 0 && static_cast<uint64_t>(size) > maxBytes) throw ToolError(tooLong);
    std::vector<uint8_t> bytes;
    // The first 64 KiB for checkStart; then a regular file in one piece (one byte more, to see
    // its end), a pipe or device in pieces that double, so it costs at most twice what it holds.
    size_t piece = size_t{1} << 16;
    bool first = true;
    for (;;) {
        const uint64_t room = maxBytes + 1 - static_cast<uint64_t>(bytes.size());
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece, room));
        const size_t got = in.read(bytes, want);
        if (bytes.size() > maxBytes) throw ToolError(tooLong);
        if (first && checkStart) checkStart(bytes);
        if (got < want) break;
        if (first && size >= 0) {
            piece = static_cast<size_t>(std::max<int64_t>(size + 1 - static_cast<int64_t>(bytes.size()), 1));
        } else if (piece < (size_t{1} << 26)) {
            piece *= 2;
        }
        first = false;
    }
    return bytes;
}

}  // namespace kelvor::tool
