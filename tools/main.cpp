// kelvor: command-line image tool on the kelvorfuncs library. Dispatches to the commands of
// cmd/, and turns their errors into a message on standard error and the exit status: 0 done,
// 1 the input could not be processed, 2 the command line was wrong.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cmd/command_support.h"
#include "common/tool_error.h"

namespace {

using kelvor::tool::CommandInfo;

void printOverview(std::FILE* to) {
    std::fputs("usage: kelvor COMMAND [ARGS...]    (kelvor COMMAND --help for its options)\n\ncommands:\n", to);
    for (const CommandInfo& c : kelvor::tool::commandTable()) std::fprintf(to, "  %-12s %s\n", c.name, c.summary);
    std::fputs("\nImages are binary Netpbm files: PGM (P5, 8 or 16 bits) and PPM (P6, 8 bits); '-' reads\n"
               "standard input or writes standard output. Exit status: 0 success, 1 unreadable or\n"
               "unsuitable input, 2 bad arguments.\n",
               to);
}

const CommandInfo* findCommand(const std::string& name) {
    for (const CommandInfo& c : kelvor::tool::commandTable())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printOverview(stderr);
        return 2;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        if (args.size() > 1) {
            if (const CommandInfo* c = findCommand(args[1])) {
                std::fputs(c->help, stdout);
                return 0;
            }
            std::fprintf(stderr, "kelvor: unknown command '%s'\n", args[1].c_str());
            return 2;
        }
        printOverview(stdout);
        return 0;
    }
    if (name == "--version") {
        std::puts("kelvor 1.0.0");
        return 0;
    }
    const CommandInfo* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr, "kelvor: unknown command '%s' (kelvor --help lists them)\n", name.c_str());
        return 2;
    }
    try {
        return command->run(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const kelvor::tool::UsageError& e) {
        std::fprintf(stderr, "kelvor %s: %s (see kelvor %s --help)\n", command->name, e.what(), command->name);
        return 2;
    } catch (const kelvor::tool::ToolError& e) {
        std::fprintf(stderr, "kelvor %s: %s\n", command->name, e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kelvor %s: out of memory\n", command->name);
        return 1;
    }
}
