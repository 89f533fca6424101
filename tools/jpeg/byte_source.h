// The bytes of a JPEG file as the decoder reads them: either a buffer that holds the whole file,
// or a window over a stream that is read in pieces as the decoder asks for more. The window
// drops what the decoder has passed, so reading a file costs one piece of memory, whatever the
// file's length, and nothing past the end-of-image marker is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kelvor::tool {

class ByteSource {
public:
    // Reads up to `count` bytes to `to`; returns how many came, 0 only at the end of the input.
    using Reader = std::function<size_t(uint8_t* to, size_t count)>;

    // The whole input, in memory (not copied; it must outlive the source).
    ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size), ended_(true), knownSize_(static_cast<int64_t>(size)) {}
    // A stream; `knownSize` is its length when known in advance (a regular file), else -1.
    explicit ByteSource(Reader reader, int64_t knownSize = -1) : reader_(std::move(reader)), knownSize_(knownSize) {}
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // The window: the bytes from the first one still needed to the last one read.
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // Reads more of the input into the window, dropping the bytes before `pos` (a window index,
    // updated to the new index of the same byte). False when the input has ended and nothing
    // came; the window is then as before (less the dropped bytes).
    bool more(size_t& pos);
    // Makes `count` bytes from `pos` available if the input holds them; false when it ends first.
    bool ensure(size_t& pos, size_t count) {
        while (size_ - pos < count)
            if (!more(pos)) return false;
        return true;
    }
    // True when at least one byte follows window index `pos` (reading it if needed).
    bool hasByteAt(size_t& pos) { return pos < size_ || more(pos); }

    // Bytes of the input from window index `pos` to its end, when the input's length is known;
    // else -1.
    int64_t bytesLeft(size_t pos) const {
        return knownSize_ < 0 ? -1 : knownSize_ - static_cast<int64_t>(dropped_ + pos);
    }
    // Offset in the input of window index `pos`, for messages.
    uint64_t offset(size_t pos) const { return dropped_ + pos; }

private:
    Reader reader_;
    std::vector<uint8_t> buffer_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint64_t dropped_ = 0;
    bool ended_ = false;
    int64_t knownSize_ = -1;
};

}  // namespace kelvor::tool
