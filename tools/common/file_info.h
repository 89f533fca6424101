// What the file functions of the tool share: the kind and size of a file, the system's reason
// for a failure, and binary standard streams. Sizes are 64-bit everywhere (`long` has 32 bits
// on 64-bit Windows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kelvor::tool {

enum class FileKind { Missing, Regular, Directory, Other };

struct FileInfo {
    FileKind kind = FileKind::Missing;
    uint64_t size = 0;
    unsigned mode = 0;  // permission bits
};

FileInfo infoOf(std::FILE* f);
FileInfo infoOf(const std::string& path);

// strerror(errno).
std::string systemReason();

// Standard input and output carry image bytes: no newline translation on Windows.
std::FILE* binary(std::FILE* f);

}  // namespace kelvor::tool
