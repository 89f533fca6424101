// The MCUs of one scan in order, with its restart markers, and what happens when its data are
// damaged. Decoding goes on as far as the entropy-coded data allow; what is lost is filled and
// reported, never guessed:
//  - data that stop decoding (a code that is no code, a coefficient outside the block, the data
//    ending early) lose the rest of their restart interval: decoding resumes at the next
//    restart marker, or, without one, the rest of the scan is lost. The marker's number says
//    which interval it starts: one to three ahead of the expected number means that many whole
//    intervals went missing with the bad data, and they are lost too; a number behind it is
//    taken as the expected one;
//  - a restart marker with the wrong number right after an interval that decoded cleanly is
//    taken as the expected one: the data fitted, so the marker byte is what is damaged (taking
//    its number would shift every later interval). When bytes had to be skipped to reach it,
//    the interval did not fit its data, and the marker's number counts as after bad data.
// A lost MCU is handed to `fill`; sequential decoding gives its blocks zero coefficients (mid
// gray after the level shift), progressive decoding leaves the coefficients of earlier scans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entropy_reader.h"
#include "jpeg_markers.h"

namespace kelvor::tool {

// What a decode tolerated (warnings) and whether part of the image was lost (damaged).
// A badly damaged file can lose thousands of intervals: the first warnings are kept, the rest
// counted.
struct DecodeLog {
    static constexpr size_t kMaxWarnings = 20;
    std::vector<std::string> warnings;
    uint64_t unlisted = 0;
    bool damaged = false;

    void warn(std::string what) {
        if (warnings.size() < kMaxWarnings) {
            warnings.push_back(std::move(what));
        } else {
            ++unlisted;
        }
    }
    // The warnings, with a last line for those not listed.
    std::vector<std::string> finish() {
        if (unlisted) warnings.push_back(std::to_string(unlisted) + " more warnings like these");
        return std::move(warnings);
    }
    void damage(std::string what) {
        damaged = true;
        warn(std::move(what));
    }
};

// `decodeMcu(mcu)` decodes MCU number `mcu` (throwing CorruptJpegError for bad data),
// `fill(mcu)` stands in for a lost one, `rowDone(row)` follows the last MCU of each row and
// `restart()` resets the predictors (and end-of-band runs) at each restart marker. Returns the
// window position of the marker after the scan.
template <class DecodeMcu, class Fill, class RowDone, class Restart>
size_t walkScan(EntropyReader& in, int64_t mcusPerRow, int64_t rows, int32_t restartInterval, DecodeLog& log,
                DecodeMcu&& decodeMcu, Fill&& fill, RowDone&& rowDone, Restart&& restart) {
    const int64_t total = mcusPerRow * rows;
    const int64_t interval = restartInterval;
    int64_t lostUntil = 0;  // MCUs before this one are lost
    bool resume = false;    // at lostUntil, decoding resumes after the marker the reader is at
    // The interval that the restart marker `code` starts, seen from interval `current` whose
    // successor's marker is RST(current & 7); -1 when it is no restart marker.
    auto intervalOf = [](int32_t code, int64_t current) -> int64_t {
        if (code < kRst0 || code > kRst0 + 7) return -1;
        const int64_t ahead = (code - kRst0 - current) & 7;
        return current + 1 + (ahead <= 3 ? ahead : 0);
    };
    auto lose = [&](int64_t current, const std::string& why) {
        if (interval == 0) {
            lostUntil = total;
            log.damage(why + "; the rest of the scan is lost");
            return;
        }
        const int64_t next = intervalOf(in.findMarker(), current);
        if (next < 0) {
            lostUntil = total;
            log.damage(why + "; no restart marker follows, the rest of the scan is lost");
        } else {
            lostUntil = next * interval;
            resume = true;
            log.damage(why + "; decoding resumes at the next restart marker");
        }
    };
    for (int64_t mcu = 0; mcu < total; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0) {
            const int64_t current = mcu / interval - 1;  // the interval that has just ended
            if (mcu < lostUntil) {
                // inside the lost intervals
            } else if (resume) {
                in.skipMarker();
                restart();
                resume = false;
            } else {
                const int32_t code = in.findMarker();
                const int32_t expected = kRst0 + static_cast<int32_t>(current & 7);
                const std::string found = code < 0 ? std::string("the end of the data") : markerName(static_cast<uint8_t>(code));
                const int64_t next = intervalOf(code, current);
                if (code == expected && in.skippedBytes() == 0) {
                    in.skipMarker();
                    restart();
                } else if (in.skippedBytes() > 0 && next > current + 1) {
                    lostUntil = next * interval;
                    resume = true;
                    log.damage(std::to_string(in.skippedBytes()) + " bytes of data before restart marker " + found +
                               " where RST" + std::to_string(current & 7) + " was expected; " +
                               std::to_string(next - current - 1) + " restart intervals are lost");
                } else if (code == expected) {
                    log.damage(std::to_string(in.skippedBytes()) + " bytes of data before restart marker " + found +
                               " ignored");
                    in.skipMarker();
                    restart();
                } else if (code >= kRst0 && code <= kRst0 + 7) {
                    log.damage("restart marker " + found + " where RST" + std::to_string(current & 7) +
                               " was expected; taken as that one");
                    in.skipMarker();
                    restart();
                } else {
                    lostUntil = total;
                    log.damage("expected restart marker RST" + std::to_string(current & 7) + ", found " + found +
                               "; the rest of the scan is lost");
                }
            }
        }
        if (mcu < lostUntil) {
            fill(mcu);
        } else {
            try {
                decodeMcu(mcu);
                if (in.overrun()) corruptJpeg("the entropy-coded data end early (truncated file?)");
            } catch (const CorruptJpegError& e) {
                fill(mcu);
                lose(interval > 0 ? mcu / interval : 0, e.what());
            }
        }
        if ((mcu + 1) % mcusPerRow == 0) rowDone(mcu / mcusPerRow);
    }
    return in.markerPosition();
}

}  // namespace kelvor::tool
