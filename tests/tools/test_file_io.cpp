// Checked input and all-or-nothing output: size limits, directories, the header probe of the
// Netpbm reader, and an output that is replaced only on commit.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Both ways of writing an output: an unnamed file (where the file system has them) and a
// temporary name.
struct Kind {
    const char* name;
    bool allowUnnamed;
};
const Kind kKinds[] = {{"unnamed", true}, {"named", false}};

// Whether the test folder's file system has unnamed files; the unnamed kind is skipped otherwise.
bool unnamedFilesWork(const TempFolder& folder) {
#ifdef O_TMPFILE
    const int fd = open(folder.file("").c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

#ifndef _WIN32
std::set<std::string> namesIn(const TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.file(""))) names.insert(e.path().filename().string());
    return names;
}
#endif

TEST(OutputFile, ReplacesTheTargetOnlyOnCommit) {
    for (const Kind& kind : kKinds) {
        TempFolder folder("output");
        if (kind.allowUnnamed && !unnamedFilesWork(folder)) continue;
        const std::string target = folder.file("out.bin");
        tooltest::writeBytes(target, tooltest::bytesOf("old"));
        {
            OutputFile out(target, kind.allowUnnamed);
            EXPECT_EQ(out.unnamed(), kind.allowUnnamed) << kind.name;
            out.write("new", 3);
            EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old")) << kind.name;  // not yet
            // The unnamed file has no name while it is written; the other has a hidden one.
            EXPECT_EQ(entries(folder), kind.allowUnnamed ? 1u : 2u) << kind.name;
        }  // not committed: discarded
        EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old")) << kind.name;
        EXPECT_EQ(entries(folder), 1u) << kind.name;
        {
            OutputFile out(target, kind.allowUnnamed);
            out.write("new", 3);
            out.write("er", 2);
            out.commit();
        }
        EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("newer")) << kind.name;
        EXPECT_EQ(entries(folder), 1u) << kind.name;
        // A new file in a folder that does not exist, and a folder as the target.
        EXPECT_NE(errorOf([&] { OutputFile out(folder.file("no/such/x"), kind.allowUnnamed); }).find("cannot create"),
                  std::string::npos);
        EXPECT_NE(errorOf([&] { OutputFile out(folder.file(""), kind.allowUnnamed); }).find("it is a directory"),
                  std::string::npos);
        EXPECT_EQ(entries(folder), 1u) << kind.name;
    }
}

#ifndef _WIN32
// Symbolic links stay links and the file they lead to is written, created for a dangling link.
// Each case makes its links in a fresh folder, writes "new" to `written` and expects `file`
// to hold it, every link of `links` still a link to the same place, and the folder to hold
// exactly `names`.
struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name -> what it points to
    std::vector<std::string> subfolders;
    std::vector<std::string> oldFiles;  // files holding "old"
    const char* written;
    const char* file;     // the file that holds "new" afterwards; null: the write fails
    const char* message;  // part of the failure's message
};

const LinkCase kLinkCases[] = {
    {"link to a file", {{"link", "real"}}, {}, {"real"}, "link", "real", ""},
    {"dangling link, relative", {{"link", "sub/new"}}, {"sub"}, {}, "link", "sub/new", ""},
    {"dangling link in a subfolder, relative to it", {{"sub/link", "new"}}, {"sub"}, {}, "sub/link", "sub/new", ""},
    {"chain of two links", {{"a", "b"}, {"b", "real"}}, {}, {"real"}, "a", "real", ""},
    {"chain ending dangling", {{"a", "b"}, {"b", "c"}}, {}, {}, "a", "c", ""},
    {"absolute dangling link", {{"link", "@abs"}}, {}, {}, "link", "abs", ""},
    {"loop", {{"a", "b"}, {"b", "a"}}, {}, {}, "a", nullptr, "Too many levels of symbolic links"},
    {"link into a missing folder", {{"link", "none/x"}}, {}, {}, "link", nullptr, "No such file or directory"},
};

TEST(OutputFile, FollowsSymbolicLinksAndKeepsThem) {
    for (const Kind& kind : kKinds) {
        for (const LinkCase& c : kLinkCases) {
            TempFolder folder("links");
            if (kind.allowUnnamed && !unnamedFilesWork(folder)) continue;
            const std::string where = std::string(kind.name) + ", " + c.what;
            for (const std::string& f : c.subfolders) std::filesystem::create_directories(folder.file(f));
            for (const std::string& f : c.oldFiles) tooltest::writeBytes(folder.file(f), tooltest::bytesOf("old"));
            for (const auto& [name, to] : c.links)
                std::filesystem::create_symlink(to[0] == '@' ? folder.file(to.substr(1)) : to, folder.file(name));
            std::set<std::string> before;
            for (const auto& e : std::filesystem::recursive_directory_iterator(folder.file("")))
                before.insert(e.path().string());
            const std::string error = errorOf([&] {
                OutputFile out(folder.file(c.written), kind.allowUnnamed);
                out.write("new", 3);
                out.commit();
            });
            std::set<std::string> after;
            for (const auto& e : std::filesystem::recursive_directory_iterator(folder.file("")))
                after.insert(e.path().string());
            if (!c.file) {
                EXPECT_NE(error.find(c.message), std::string::npos) << where << ": " << error;
                EXPECT_EQ(after, before) << where;
            } else {
                EXPECT_EQ(error, "") << where;
                EXPECT_EQ(tooltest::readBytes(folder.file(c.file)), tooltest::bytesOf("new")) << where;
                before.insert(folder.file(c.file));
                EXPECT_EQ(after, before) << where << ": only the file the link leads to is new";
            }
            for (const auto& [name, to] : c.links) {
                ASSERT_TRUE(std::filesystem::is_symlink(folder.file(name))) << where << ": " << name;
                EXPECT_EQ(std::filesystem::read_symlink(folder.file(name)).string(),
                          to[0] == '@' ? folder.file(to.substr(1)) : to)
                    << where;
            }
        }
    }
}

// A new output gets 0666 less the umask; a replaced file keeps its permissions and, where the
// process may set them (as root), its owner and group.
TEST(OutputFile, NewFilesTakeTheUmaskReplacedOnesKeepModeAndOwner) {
    struct ModeCase {
        mode_t umask;
        int oldMode;  // -1: no file before
        mode_t expected;
    };
    const ModeCase cases[] = {{022, -1, 0644}, {027, -1, 0640}, {077, -1, 0600}, {0, -1, 0666},
                              {022, 0640, 0640}, {077, 0755, 0755}, {022, 04751, 04751}};
    const bool root = geteuid() == 0;
    for (const Kind& kind : kKinds) {
        for (const ModeCase& c : cases) {
            TempFolder folder("modes");
            if (kind.allowUnnamed && !unnamedFilesWork(folder)) continue;
            const std::string target = folder.file("out.pgm");
            if (c.oldMode >= 0) {
                tooltest::writeBytes(target, tooltest::bytesOf("old"));
                // The owner first: changing it clears the set-user-ID bit.
                if (root) {
                    ASSERT_EQ(chown(target.c_str(), 12345, 23456), 0);
                }
                ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.oldMode)), 0);
            }
            const mode_t saved = umask(c.umask);
            {
                OutputFile out(target, kind.allowUnnamed);
                out.write("new", 3);
                out.commit();
            }
            umask(saved);
            struct stat st;
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.expected) << kind.name << " umask " << std::oct << c.umask << " old "
                                                      << c.oldMode;
            if (root && c.oldMode >= 0) {
                EXPECT_EQ(st.st_uid, 12345u) << kind.name;
                EXPECT_EQ(st.st_gid, 23456u) << kind.name;
            }
        }
    }
}

// When the name cannot be given at the end (here a folder has appeared at the target's name),
// the failure is reported and no temporary file stays behind.
TEST(OutputFile, AFailedRenameLeavesNoTemporaryFile) {
    for (const Kind& kind : kKinds) {
        for (const bool existed : {false, true}) {
            TempFolder folder("rename");
            if (kind.allowUnnamed && !unnamedFilesWork(folder)) continue;
            const std::string target = folder.file("out.pgm");
            if (existed) tooltest::writeBytes(target, tooltest::bytesOf("old"));
            const std::string error = errorOf([&] {
                OutputFile out(target, kind.allowUnnamed);
                out.write("new", 3);
                std::filesystem::remove(target);
                std::filesystem::create_directory(target);
                out.commit();
            });
            EXPECT_EQ(error.rfind("cannot write " + target + ": ", 0), 0u) << kind.name << ": " << error;
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.pgm"}) << kind.name << " existed " << existed;
            EXPECT_TRUE(std::filesystem::is_directory(target));
        }
    }
}

// Every terminating signal that can be caught removes the temporary file and ends the process
// by that signal; the target keeps its contents. A signal ignored before (nohup) stays ignored.
TEST(OutputFile, EverySignalRemovesThePendingTemporaryFile) {
    const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                           SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
    for (const Kind& kind : kKinds) {
        TempFolder folder("signal");
        if (kind.allowUnnamed && !unnamedFilesWork(folder)) continue;
        const std::string target = folder.file("out.pgm");
        tooltest::writeBytes(target, tooltest::bytesOf("old"));
        for (const int signal : signals) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                kelvor::tool::installOutputCleanup();
                OutputFile out(target, kind.allowUnnamed);
                out.write("new data", 8);
                std::raise(signal);
                _exit(0);  // not reached
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << kind.name << " " << strsignal(signal);
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.pgm"}) << kind.name << " " << strsignal(signal);
            EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old")) << kind.name;
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGHUP, SIG_IGN);
            kelvor::tool::installOutputCleanup();
            OutputFile out(target, kind.allowUnnamed);
            out.write("new", 3);
            std::raise(SIGHUP);
            out.commit();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kind.name << ": an ignored SIGHUP";
        EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("new")) << kind.name;
    }
}

// SIGKILL cannot be caught: only an unnamed file leaves nothing behind. The child writes, tells
// the parent, which sees no new name in the folder, kills it, and still sees none.
TEST(OutputFile, SigkillDuringAWriteLeavesNothing) {
    TempFolder folder("sigkill");
    if (!unnamedFilesWork(folder)) GTEST_SKIP() << "the test folder's file system has no unnamed files";
    const std::string target = folder.file("out.pgm");
    tooltest::writeBytes(target, tooltest::bytesOf("old"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile out(target);
        const std::vector<char> block(1 << 20, 'x');
        for (int i = 0; i < 8; ++i) out.write(block.data(), block.size());
        if (::write(ready[1], "w", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.pgm"}) << "while writing";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"out.pgm"});
    EXPECT_EQ(tooltest::readBytes(target), tooltest::bytesOf("old"));
}

#endif  // !_WIN32

}  // namespace
