#pragma once

// Test help for files that cannot be read. The tests often run as root, who may
// read any file whatever its mode; dropping the capabilities that let root pass
// the permission checks makes a mode-000 file unreadable for this process, as it
// is for everyone else. Called before any thread is started, so that every thread
// of the test inherits it.

#include <QFile>
#include <QString>
#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ludora::test {

inline void dropFileOverrideCapabilities()
{
    if (::geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    const int drop[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    for (int cap : drop)
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header, data);
}

// Makes the file unreadable; false when this process can still read it.
inline bool makeUnreadable(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    return !probe.open(QIODevice::ReadOnly);
}

// While it lives, this thread (and every process it starts) may run on one CPU
// only, as under `taskset -c 0`.
class OneCpuOnly {
public:
    OneCpuOnly()
    {
        CPU_ZERO(&m_previous);
        m_ok = ::sched_getaffinity(0, sizeof m_previous, &m_previous) == 0;
        int first = 0;
        while (m_ok && first < CPU_SETSIZE && !CPU_ISSET(first, &m_previous))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_ok = m_ok && first < CPU_SETSIZE && ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpuOnly()
    {
        if (m_ok)
            ::sched_setaffinity(0, sizeof m_previous, &m_previous);
    }
    OneCpuOnly(const OneCpuOnly&) = delete;
    OneCpuOnly& operator=(const OneCpuOnly&) = delete;
    bool ok() const { return m_ok; }
    int previousCount() const { return CPU_COUNT(&m_previous); }

private:
    cpu_set_t m_previous;
    bool m_ok = false;
};

} // namespace ludora::test
