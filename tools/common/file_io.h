// Whole-file reads and writes; "-" stands for standard input or output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvor::tool {

// The bytes of `path`, or of standard input for "-". Throws ToolError when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);

// Writes `bytes` to `path` (standard output for "-"), replacing the file. Throws ToolError.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The same for a file made of two pieces (a header and a body), without joining them first.
void writeFile(const std::string& path, const void* first, size_t firstSize, const void* second, size_t secondSize);

}  // namespace kelvor::tool
