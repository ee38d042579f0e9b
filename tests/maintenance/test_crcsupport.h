#pragma once

// Test help for files that cannot be read. The tests often run as root, who may
// read any file whatever its mode; dropping the capabilities that let root pass
// the permission checks makes a mode-000 file unreadable for this process, as it
// is for everyone else. Called before any thread is started, so that every thread
// of the test inherits it.

#include <QFile>
#include <QString>
#include <linux/capability.h>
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

} // namespace ludora::test
