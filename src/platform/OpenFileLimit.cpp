/*
 * Reads the process's descriptor limits and lifts the soft one to the hard one when it is lower.
 */
#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

std::optional<long long> OpenFileLimit::raiseToHardLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return std::nullopt;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // If this fails, the old soft limit is returned.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return static_cast<long long>(limit.rlim_cur);
}
