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

} // namespace TestSupport
