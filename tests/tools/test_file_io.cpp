// Checked input and all-or-nothing output: size limits, directories, the header probe of the
// Netpbm reader, and an output that is replaced only on commit.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "common/file_info.h"

#include "common/file_io.h"
#include "common/tool_error.h"
#include "image/pnm.h"
#include "tool_test_support.h"

namespace {

using kelvor::tool::OutputFile;
using kelvor::tool::ToolError;
using tooltest::TempFolder;

// A file of `size` zero bytes that takes no room: its length is set without writing anything.
// The file is made through the explicitly 64-bit calls, so it exists whatever the file offsets
// the tool was built with. Returns the system's reason when the file system refuses it.
std::string makeSparseFile(const std::string& path, uint64_t size) {
#ifdef _WIN32
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "CreateFile failed, error " + std::to_string(GetLastError());
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool ok = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    const DWORD error = GetLastError();
    CloseHandle(h);
    return ok ? "" : "SetEndOfFile failed, error " + std::to_string(error);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_LARGEFILE, 0600);
    if (fd < 0) return std::strerror(errno);
    const int r = ::ftruncate64(fd, static_cast<off64_t>(size));
    const int error = errno;
    ::close(fd);
    return r == 0 ? "" : std::strerror(error);
#endif
}

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ToolError& e) {
        return e.what();
    }
    return "";
}

size_t entries(const TempFolder& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.file(""))) ++n;
    return n;
}

TEST(ReadFile, StopsAtTheLimitAndRefusesDirectories) {
    TempFolder folder("readfile");
    tooltest::writeBytes(folder.file("ten"), tooltest::bytesOf("0123456789"));
    EXPECT_EQ(kelvor::tool::readFile(folder.file("ten"), 10).size(), 10u);
    EXPECT_NE(errorOf([&] { kelvor::tool::readFile(folder.file("ten"), 9); }).find("more than 9 bytes"), std::string::npos);
    EXPECT_NE(errorOf([&] { kelvor::tool::readFile(folder.file(""), 9); }).find("it is a directory"), std::string::npos);
    EXPECT_NE(errorOf([&] { kelvor::tool::readFile(folder.file("missing"), 9); }).find("cannot open"), std::string::npos);
    // The start is seen first, and may refuse the rest.
    EXPECT_EQ(errorOf([&] {
                  kelvor::tool::readFile(folder.file("ten"), 100, [](const std::vector<uint8_t>& start) {
                      if (start[0] == '0') throw ToolError("starts with 0");
                  });
              }),
              "starts with 0");
}

// Past 2 GiB a 32-bit file offset overflows (stat and fopen fail with "Value too large"); past
// 4 GiB a size kept in 32 bits wraps to a small one.
TEST(ReadFile, SeesTheSizeOfFilesOver2GiB) {
    TempFolder folder("large");
    for (const uint64_t size : {(uint64_t{1} << 31) + 1, (uint64_t{1} << 32) + 5}) {
        const std::string path = folder.file("large.jpg");
        const std::string refused = makeSparseFile(path, size);
        if (!refused.empty()) GTEST_SKIP() << "the file system holds no sparse file of " << size << " bytes: " << refused;
        const kelvor::tool::FileInfo info = kelvor::tool::infoOf(path);
        EXPECT_EQ(int(info.kind), int(kelvor::tool::FileKind::Regular)) << size;
        EXPECT_EQ(info.size, size);
        {
            kelvor::tool::InputFile in(path);  // closed before the file is removed (Windows)
            EXPECT_EQ(in.regularSize(), static_cast<int64_t>(size));
        }
        // Refused by its size before a byte is read, not by a failing open.
        EXPECT_EQ(errorOf([&] { kelvor::tool::readFile(path, kelvor::tool::kMaxJpegFileBytes); }),
                  path + ": more than 1073741824 bytes, the most the tool reads of such a file");
        std::filesystem::remove(path);
    }
}

TEST(PnmFileSize, SaysWhenTheHeaderIsCompleteAndHowLongTheFileIs) {
    const auto size = [](const std::string& s) {
        return kelvor::tool::pnmFileSize(reinterpret_cast<const uint8_t*>(s.data()), s.size(), "in.pnm");
    };
    // Prefixes of a header ask for more bytes: 0.
    for (const char* prefix : {"", "P", "P5", "P5\n", "P5 1", "P5 12 3", "P5 12 3 25", "P5 12 3 255", "P5 # c"})
        EXPECT_EQ(size(prefix), 0u) << prefix;
    EXPECT_EQ(size("P5 12 3 255\n"), 12u + 36u);
    EXPECT_EQ(size("P6 2 2 255 "), 11u + 12u);
    EXPECT_EQ(size("P5 2 2 65535\nxyz"), 13u + 8u);
    // Anything that cannot become a supported header fails at once.
    EXPECT_NE(errorOf([&] { size("Q"); }).find("not a Netpbm image"), std::string::npos);
    EXPECT_NE(errorOf([&] { size("P7"); }).find("P7 (PAM)"), std::string::npos);
    EXPECT_NE(errorOf([&] { size("P5 0 "); }).find("width is 0"), std::string::npos);
    EXPECT_NE(errorOf([&] { size("P5 65536 65536 255 "); }).find("pixels the tool takes"), std::string::npos);
}

TEST(OutputFile, ReplacesTheTargetOnlyOnCommit) {
    TempFolder folder("output");
    const std::string target = folder.file("out.bin");
    tooltest::writeBytes(target, tooltest::bytesOf("old"));
    {
        OutputFile out(target);
        out.write("new", 3);
        EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old"));  // not yet
        EXPECT_EQ(entries(folder), 2u);                                    // target and temporary file
    }  // not committed: discarded
    EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old"));
    EXPECT_EQ(entries(folder), 1u);
    {
        OutputFile out(target);
        out.write("new", 3);
        out.write("er", 2);
        out.commit();
    }
    EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("newer"));
    EXPECT_EQ(entries(folder), 1u);
    // A new file in a folder that does not exist, and a folder as the target.
    EXPECT_NE(errorOf([&] { OutputFile out(folder.file("no/such/x")); }).find("cannot create"), std::string::npos);
    EXPECT_NE(errorOf([&] { OutputFile out(folder.file("")); }).find("it is a directory"), std::string::npos);
    EXPECT_EQ(entries(folder), 1u);
}

}  // namespace
