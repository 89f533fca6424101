// One job per export for the concurrency test: each job calls its export on shared, read-only
// sources and on a destination of its own, and returns what the call produced (the status and the
// destination's bytes), so runs from many threads can be compared with a single-threaded run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace robustness {

struct ExportJob {
    std::string name;
    std::function<std::vector<unsigned char>()> run;
};

// Every export once (the allocators and the release through an allocate, write, free cycle).
std::vector<ExportJob> exportJobs();

}  // namespace robustness
