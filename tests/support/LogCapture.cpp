#include "support/LogCapture.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutexLocker>

#include <atomic>

namespace TestSupport {

namespace {
// Guards g_current: a line logged on a worker thread while a capture ends must never
// reach the capture being destroyed.
QMutex g_currentMutex;
LogCapture *g_current = nullptr;

// While a capture lives, the application's debug and info lines are on, whatever the
// logging rules (QT_LOGGING_RULES among them) say: the lines a test checks are written.
// g_rules is the filter the capture's own stands in front of. Qt calls ours under its
// registry's lock, from whichever thread registers a category, while g_rules is written
// outside it: hence atomic, and set before ours is installed, whose first pass over the
// categories already reads it.
std::atomic<QLoggingCategory::CategoryFilter> g_rules{nullptr};

void applicationLinesOn(QLoggingCategory *category)
{
    if (const QLoggingCategory::CategoryFilter rules = g_rules.load())
        rules(category);
    if (qstrncmp(category->categoryName(), "kestrune", 8) == 0) {
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
    }
}
} // namespace

LogCapture::LogCapture()
{
    {
        QMutexLocker lock(&g_currentMutex);
        m_outer = g_current;
        g_current = this;
    }
    if (!m_outer) {
        // The filter in place is only learnt by installing another: Qt's own, which
        // rules the categories for that moment as it does where no test filters them.
        g_rules.store(QLoggingCategory::installFilter(nullptr));
        QLoggingCategory::installFilter(&applicationLinesOn);
    }
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    if (!m_outer)
        QLoggingCategory::installFilter(g_rules.load());
    QMutexLocker lock(&g_currentMutex);
    g_current = m_outer;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    Q_UNUSED(ctx);
    QMutexLocker current(&g_currentMutex);
    if (LogCapture *self = g_current) {
        QMutexLocker lock(&self->m_mutex);
        self->m_lines.append(msg);
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            self->m_warnings.append(msg);
    }
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList LogCapture::warnings() const
{
    QMutexLocker lock(&m_mutex);
    return m_warnings;
}

bool LogCapture::contains(const QString &text) const
{
    return count(text) > 0;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const QString &line : m_lines)
        if (line.contains(text))
            ++n;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
    m_warnings.clear();
}

} // namespace TestSupport
