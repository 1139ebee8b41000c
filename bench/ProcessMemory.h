#pragma once

// What the benchmark programs read of their own memory, from /proc/self/status.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

#include <malloc.h>

namespace KestruneBench {

// A size field of /proc/self/status ("VmRSS", "VmHWM", ...) in bytes; 0 when absent.
inline qint64 statusBytes(const QByteArray &field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The resident size of this process now.
inline qint64 residentBytes()
{
    return statusBytes("VmRSS");
}

// The largest resident size since start or since resetPeak().
inline qint64 peakResidentBytes()
{
    return statusBytes("VmHWM");
}

// Starts the peak resident size over from the current size; false when the system does
// not offer it.
inline bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The bytes the C heap has handed out and not taken back (small blocks and mapped ones).
inline qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The resident size once freed memory has gone back to the system.
inline qint64 settledResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

inline double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace KestruneBench
