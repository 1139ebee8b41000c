#pragma once

// How long the main thread is held: each step's own time (it runs on the main thread
// and paints) and every gap of a 2-ms heartbeat between steps, with the main thread's CPU
// time within the longest (the rest is the machine not running the thread).

#include "BenchServer.h"
#include "ThreadClock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>

namespace KestruneBench {

class StallMeter
{
public:
    StallMeter()
    {
        m_heartbeat.setInterval(2);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            const double cpu = threadCpuMs();
            note(m_beat.restart(), cpu - m_lastCpu);
            m_lastCpu = cpu;
        });
    }

    // Starts over: the heartbeat runs from now.
    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_beat.start();
        m_lastCpu = threadCpuMs();
        m_heartbeat.start();
    }
    void stop() { m_heartbeat.stop(); }

    // Runs the action and a repaint of the widget as one step, then lets the event loop
    // run for a moment.
    void step(QWidget *painted, const std::function<void()> &action)
    {
        const double cpu = threadCpuMs();
        QElapsedTimer t;
        t.start();
        action();
        painted->grab();
        note(t.elapsed(), threadCpuMs() - cpu);
        runUntil([] { return false; }, 4);
        m_beat.restart();
        m_lastCpu = threadCpuMs();
    }

    qint64 longest() const { return m_longest; }
    double longestCpu() const { return m_longestCpu; }

private:
    void note(qint64 gap, double cpu)
    {
        if (gap > m_longest) {
            m_longest = gap;
            m_longestCpu = cpu;
        }
    }

    QTimer m_heartbeat;
    QElapsedTimer m_beat;
    double m_lastCpu = 0;
    qint64 m_longest = 0;
    double m_longestCpu = 0;
};

} // namespace KestruneBench
