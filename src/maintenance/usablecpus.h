#pragma once

namespace ludora {

// The number of CPUs this process may run on: its affinity mask (taskset, a
// container's cpuset), not the machine's core count. At least 1.
unsigned usableCpuCount();

} // namespace ludora
