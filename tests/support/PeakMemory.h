#pragma once

// The peak of a test's own memory while something runs.

#include "support/ProcessMemory.h"

#include <QtCore/QFile>

namespace TestSupport {

// The most the process's resident memory has grown since this was made: the kernel's
// peak (reset at the start) where it lets a process reset it, else the largest of the
// samples taken by the calls.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_kernelPeak = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_start = m_kernelPeak ? kernelPeak() : TestSupport::residentBytes();
    }

    qint64 growth()
    {
        const qint64 now = m_kernelPeak ? kernelPeak() : TestSupport::residentBytes();
        m_largest = qMax(m_largest, now - m_start);
        return m_largest;
    }

private:
    // VmHWM of /proc/self/status, in bytes.
    static qint64 kernelPeak()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }

    bool m_kernelPeak = false;
    qint64 m_start = 0;
    qint64 m_largest = 0;
};

// How far a test lets the memory grow while a reply bounded at `bound` bytes is read: a
// small multiple of the bound (more under the address sanitizer, which keeps freed blocks
// resident for a while, its quarantine).
constexpr qint64 allowedGrowth(qint64 bound)
{
#ifdef __SANITIZE_ADDRESS__
    return 8 * bound;
#else
    return 4 * bound;
#endif
}

// Past this growth a test stops what it runs, so a failing run does not take the
// machine's memory.
constexpr qint64 kRunawayGrowth = qint64(256) << 20;

} // namespace TestSupport
