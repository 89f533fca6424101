// The slow paths of the entropy reader: refilling the bit buffer and finding markers.
#include "entropy_reader.h"

#include "jpeg_markers.h"

namespace kelvor::tool {

bool EntropyReader::fetch() {
    if (ended_ || !source_) return false;
    const bool more = source_->more(pos_);
    // The window moves even when nothing more came.
    data_ = source_->data();
    size_ = source_->size();
    if (!more) ended_ = true;
    return more;
}

void EntropyReader::refill() {
    Bits b = take();
    if (fillPlain(b)) {
        put(b);
        return;
    }
    // Byte by byte: a stuffed 0xFF 0x00 gives one data byte 0xFF; at a marker or the end of the
    // data the reader stays put and supplies zero bytes.
    while (bits_ <= 56) {
        uint64_t byte = 0;
        if (!atMarker_) {
            // Two bytes in the window, to see what follows a 0xFF.
            if (size_ - pos_ < 2 && !ended_) fetch();
            if (pos_ < size_) {
                byte = data_[pos_];
                if (byte != 0xFF) {
                    ++pos_;
                } else if (pos_ + 1 < size_ && data_[pos_ + 1] == 0x00) {
                    pos_ += 2;
                } else {
                    atMarker_ = true;
                    byte = 0;
                }
            } else {
                atMarker_ = true;
            }
        }
        if (atMarker_) fabricated_ += 8;
        buffer_ |= byte << (56 - bits_);
        bits_ += 8;
    }
}

int32_t EntropyReader::decodeLong(const HuffmanDecoder& t, uint32_t peek) {
    for (int l = HuffmanDecoder::kFastBits + 1; l <= 16; ++l) {
        const int32_t code = static_cast<int32_t>(peek >> (16 - l));
        if (code <= t.maxCode[l] && code >= t.minCode[l]) {
            consume(l);
            return t.symbols[t.first[l] + code - t.minCode[l]];
        }
    }
    return -1;
}

size_t EntropyReader::markerPosition() {
    buffer_ = 0;
    bits_ = 0;
    fabricated_ = 0;
    atMarker_ = false;
    skipped_ = 0;
    // 0xFF 0x00 is a data byte and 0xFF 0xFF a fill byte before a marker; anything else after
    // 0xFF is a marker code.
    for (;;) {
        while (pos_ + 1 < size_) {
            if (data_[pos_] == 0xFF && data_[pos_ + 1] != 0x00 && data_[pos_ + 1] != 0xFF) return pos_;
            ++pos_;
            if (++skipped_ > kMaxSkippedBytes)
                corruptJpeg("more than " + std::to_string(kMaxSkippedBytes) +
                            " bytes of data without a marker after the scan");
        }
        if (!fetch()) break;
    }
    pos_ = size_;
    return size_;
}

int32_t EntropyReader::findMarker() {
    const size_t at = markerPosition();
    if (at >= size_) return -1;
    return data_[at + 1];
}

void EntropyReader::skipMarker() {
    if (pos_ + 1 < size_) pos_ += 2;
    buffer_ = 0;
    bits_ = 0;
    fabricated_ = 0;
    atMarker_ = false;
}

int32_t EntropyReader::takeMarker() {
    const int32_t code = findMarker();
    if (code >= 0) skipMarker();
    return code;
}

}  // namespace kelvor::tool
