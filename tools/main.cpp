// kelvor: command-line image tool on the kelvorfuncs library. Dispatches to the commands of
// cmd/, and turns their errors into one line on standard error and the exit status: 0 done,
// 1 an input could not be read or processed or the output could not be written, 2 the command
// line was wrong. No exception leaves main().
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cmd/command_support.h"
#include "common/file_io.h"
#include "common/tool_error.h"
#include "kelvorfuncs_version.h"

namespace {

using kelvor::tool::CommandInfo;

// The caller picks the stream: stdout when help was asked for, stderr when the command line was
// empty, so a usage error puts nothing into piped output.
void printOverview(std::FILE* to) {
    std::fputs("usage: kelvor COMMAND [ARGS...]    (kelvor COMMAND --help for its options)\n\ncommands:\n", to);
    // Names are padded to 12 columns; a longer one is still printed whole but pushes its summary
    // out of line.
    for (const CommandInfo& c : kelvor::tool::commandTable()) std::fprintf(to, "  %-12s %s\n", c.name, c.summary);
    std::fputs("\nImages are binary Netpbm files: PGM (P5, 8 or 16 bits) and PPM (P6, 8 bits), or PNG\n"
               "(gray 8 or 16 bits, colour 8 bits; read by their contents, written when the output is\n"
               "named .png; alpha is dropped with a warning); '-' reads\n"
               "standard input or writes standard output. Commands print nothing on success except\n"
               "their results (compare, stats); -v or --verbose prints what they did.\n"
               "\nExit status: 0 success; 1 an input that cannot be read or processed (missing, a\n"
               "directory, malformed, truncated, above the tool's limits) or an output that cannot be\n"
               "written (an existing output file is then left as it was); 2 bad arguments. compare:\n"
               "0 within its limits, 1 the images differ more than allowed, 2 any other failure.\n"
               "jpeg-decode: 2 also for a damaged file, whose image is written as far as it goes.\n",
               to);
}

// Linear search by exact, case-sensitive name; the first match wins. The result points at the
// table's own entry, not a copy, so the table must outlive its use. Null means no such command,
// and callers have to check for it.
const CommandInfo* findCommand(const std::string& name) {
    for (const CommandInfo& c : kelvor::tool::commandTable())
        if (name == c.name) return &c;
    return nullptr;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        printOverview(stderr);
        return 2;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        // `kelvor help compare` prints that command's help, while `kelvor --help --help` falls
        // through to the overview. Arguments after the second are ignored.
        if (args.size() > 1 && args[1] != "--help" && args[1] != "-h") {
            if (const CommandInfo* c = findCommand(args[1])) {
                std::fputs(c->help, stdout);
                return 0;
            }
            std::fprintf(stderr, "kelvor: unknown command '%s' (kelvor --help lists them)\n", args[1].c_str());
            return 2;
        }
        printOverview(stdout);
        return 0;
    }
    if (name == "--version") {
        // Joined by literal concatenation, so the macro must expand to a string literal.
        std::puts("kelvor " KELVORFUNCS_VERSION_STRING);
        return 0;
    }
    const CommandInfo* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr, "kelvor: unknown command '%s' (kelvor --help lists them)\n", name.c_str());
        return 2;
    }
    kelvor::tool::setCommandName(command->name);
    try {
        // The command sees only what follows its name: `compare a.pgm b.pgm` passes {a.pgm,
        // b.pgm}. Its return value becomes the exit status unchanged. Handlers below are tried in
        // order, so std::bad_alloc has to stay ahead of its base std::exception.
        return command->run(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const kelvor::tool::UsageError& e) {
        std::fprintf(stderr, "kelvor %s: %s (see kelvor %s --help)\n", command->name, e.what(), command->name);
        return 2;
    } catch (const kelvor::tool::ToolError& e) {
        std::fprintf(stderr, "kelvor %s: %s\n", command->name, e.what());
        // The status comes from the table because 1 is not a failure everywhere: compare uses it
        // for images that differ and needs 2 here. Usage errors are 2 for every command.
        return command->failureStatus;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kelvor %s: out of memory\n", command->name);
        return command->failureStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvor %s: %s\n", command->name, e.what());
        return command->failureStatus;
    }
}

}  // namespace

int main(int argc, char** argv) {
    kelvor::tool::installOutputCleanup();
    try {
        // Skips the program name, so args[0] is the command. The vector is built inside the try,
        // so running out of memory here is caught too.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        // Reached by what run() does not handle: exceptions thrown outside its own try, or ones
        // not derived from std::exception. No command's failureStatus is at hand, hence the fixed
        // 1.
        std::fputs("kelvor: internal error\n", stderr);
        return 1;
    }
}
