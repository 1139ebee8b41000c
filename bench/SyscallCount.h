#pragma once

// The system calls a process makes (every thread of it) while a piece of work runs,
// counted by strace (strace -c -f -p PID) attached to it for that time only. The count
// is taken in an untimed round of its own: a traced process runs slower.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace KestruneBench {

struct SyscallCounts
{
    qint64 total = 0;
    // Each system call's count, the most frequent first.
    QList<std::pair<QByteArray, qint64>> byName;
};

// The calls counted by strace while work ran in process pid; nothing (with the reason on
// standard error) when strace is missing or could not attach.
inline std::optional<SyscallCounts> countSyscalls(qint64 pid, const std::function<void()> &work)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        std::fprintf(stderr, "strace is not installed: no system call counts (scripts/setup installs it)\n");
        work();
        return std::nullopt;
    }
#ifdef __linux__
    // A process may be traced by one that is not its ancestor (strace beside this one).
    if (pid == QCoreApplication::applicationPid())
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
    QTemporaryFile summary;
    if (!summary.open()) {
        work();
        return std::nullopt;
    }
    QProcess tracer;
    tracer.start(strace, {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("-p"),
                          QString::number(pid), QStringLiteral("-o"), summary.fileName()});
    // strace says so on its standard error once it has attached to every thread.
    QByteArray said;
    while (!said.contains("attached") && tracer.state() != QProcess::NotRunning) {
        tracer.waitForReadyRead(100);
        said += tracer.readAllStandardError();
    }
    if (!said.contains("attached")) {
        std::fprintf(stderr, "strace could not attach to %lld: %s\n", static_cast<long long>(pid),
                     said.trimmed().constData());
        work();
        return std::nullopt;
    }
    work();
    ::kill(pid_t(tracer.processId()), SIGINT);
    tracer.waitForFinished(-1);
    QFile file(summary.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "% time  seconds  usecs/call  calls  [errors]  syscall": the calls are the fourth column.
    SyscallCounts counts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || fields.first().startsWith('%') || fields.first().startsWith('-'))
            continue;
        bool number = false;
        const qint64 calls = fields.at(3).toLongLong(&number);
        if (!number)
            continue;
        if (fields.last() == "total")
            counts.total = calls;
        else
            counts.byName.append({fields.last(), calls});
    }
    std::stable_sort(counts.byName.begin(), counts.byName.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return counts;
}

// Prints "name: 15.93 (poll 4.00, futex 2.90, ...)": the calls per unit of work (a page),
// in all and of the system calls that make at least a tenth of one per unit.
inline void printSyscallsPer(const char *name, const std::optional<SyscallCounts> &counts, qint64 units)
{
    if (!counts || units <= 0) {
        std::printf("%s: (not counted)\n", name);
        std::fflush(stdout);
        return;
    }
    QByteArray detail;
    for (const auto &[call, n] : counts->byName) {
        const double per = double(n) / double(units);
        if (per < 0.1)
            continue;
        detail += (detail.isEmpty() ? "" : ", ") + call + ' ' + QByteArray::number(per, 'f', 2);
    }
    std::printf("%s: %.2f (%s)\n", name, double(counts->total) / double(units), detail.constData());
    std::fflush(stdout);
}

} // namespace KestruneBench
