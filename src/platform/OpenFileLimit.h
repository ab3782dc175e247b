#pragma once

#include <optional>

// The process's limit of open descriptors. A desktop session usually starts programs with a soft limit of 1,024
// while the hard limit is far higher; a network with hundreds of announced lights needs more than the soft one.
class OpenFileLimit final {
public:
    OpenFileLimit() = delete;

    // Raises the soft limit to the hard limit; the soft limit now in force, nothing when it cannot be read.
    static std::optional<long long> raiseToHardLimit();
};
