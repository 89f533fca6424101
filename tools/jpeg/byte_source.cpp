// The stream window of ByteSource.
#include "byte_source.h"

#include <cstring>

namespace kelvor::tool {

namespace {
// Bytes read at a time: large enough that reading costs few calls, small beside any image.
constexpr size_t kPiece = size_t{1} << 17;
}  // namespace

bool ByteSource::more(size_t& pos) {
    if (ended_) return false;
    // The bytes still needed move to the front; they are few (a marker segment at most).
    const size_t keep = size_ - pos;
    if (pos > 0) {
        if (keep > 0) std::memmove(buffer_.data(), buffer_.data() + pos, keep);
        dropped_ += pos;
        pos = 0;
    }
    buffer_.resize(keep + kPiece);
    const size_t got = reader_(buffer_.data() + keep, kPiece);
    buffer_.resize(keep + got);
    data_ = buffer_.data();
    size_ = buffer_.size();
    if (got == 0) ended_ = true;
    return got > 0;
}

}  // namespace kelvor::tool
