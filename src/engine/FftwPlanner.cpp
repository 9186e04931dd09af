/*
 * Supplies one process-wide mutex, constructed thread-safely on its first use.
 */
#include "engine/FftwPlanner.h"

namespace sonavel::engine {

std::mutex& fftwPlannerMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace sonavel::engine
