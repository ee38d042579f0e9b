#include "maintenance/usablecpus.h"

#include <sched.h>
#include <thread>
#include <unistd.h>

namespace ludora {

unsigned usableCpuCount()
{
    // Sized from the configured CPUs so that machines with more than
    // CPU_SETSIZE of them are counted too.
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    const int cpus = configured > 0 ? int(configured) : CPU_SETSIZE;
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set) {
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const int count = ::sched_getaffinity(0, size, set) == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (count > 0)
            return unsigned(count);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

} // namespace ludora
