// How many worker threads a pipeline may start: one core stays with the
// thread that owns it, and a lone core gets none.
#include "common/ordered_pipeline.h"

#include <sched.h>

#include <algorithm>

namespace wad {

unsigned pipeline_workers(unsigned limit) {
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    if (cores <= 1) return 0;
    return std::min(cores - 1, limit);
}

}  // namespace wad
