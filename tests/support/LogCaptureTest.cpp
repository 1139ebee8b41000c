#include "support/LogCapture.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(lcApplication, "kestrune.logcapturetest")
Q_LOGGING_CATEGORY(lcOther, "logcapturetest.other")

// The rules every test binary starts with (TestMain), put back after a test changed them.
const QString kStartRules = QStringLiteral("kestrune.*.debug=true");

// A filter a test installs in front of Qt's: it turns the other category's debug lines on,
// which the rules below turn off.
QLoggingCategory::CategoryFilter g_qtFilter = nullptr;

void otherLinesOn(QLoggingCategory *category)
{
    g_qtFilter(category);
    if (qstrcmp(category->categoryName(), "logcapturetest.other") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

// A capture turns the application's debug lines on, whatever the rules say (rules set in
// the process stand in here for QT_LOGGING_RULES, which is read once at start), leaves
// other categories as the rules have them, and puts the rules' reading back when it ends.
TEST(LogCapture, TurnsTheApplicationsDebugLinesOnAndPutsTheRulesBack)
{
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(kStartRules); });
    const struct
    {
        const char *rules;
        bool applicationOn;
    } cases[] = {
        {"kestrune.*.debug=false\nlogcapturetest.*.debug=false", false},
        {"*.debug=false", false},
        {"kestrune.*.debug=true\nlogcapturetest.*.debug=false", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rules);
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        const bool before = lcApplication().isDebugEnabled();
        if (!c.applicationOn) {
            ASSERT_FALSE(before);
        }
        ASSERT_FALSE(lcOther().isDebugEnabled());
        {
            TestSupport::LogCapture capture;
            EXPECT_TRUE(lcApplication().isDebugEnabled());
            EXPECT_TRUE(lcApplication().isInfoEnabled());
            EXPECT_TRUE(lcApplication().isWarningEnabled());
            EXPECT_FALSE(lcOther().isDebugEnabled());
            qCDebug(lcApplication) << "written";
            qCDebug(lcOther) << "not written";
            EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("written")});
        }
        EXPECT_EQ(lcApplication().isDebugEnabled(), before);
        EXPECT_FALSE(lcOther().isDebugEnabled());
    }
}

// A capture stands in front of the filter in place from its first pass over the
// categories, not in front of one an earlier capture found: a filter a test installed
// after that capture still rules the other categories while this one lives.
TEST(LogCapture, KeepsTheFilterInPlace)
{
    QLoggingCategory::setFilterRules(QStringLiteral("logcapturetest.*.debug=false"));
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(kStartRules); });
    { // an earlier capture, as a test before this one in the binary would make
        TestSupport::LogCapture earlier;
    }
    ASSERT_FALSE(lcOther().isDebugEnabled());

    // Learnt first: the filter's first pass, during its installation, calls Qt's.
    g_qtFilter = QLoggingCategory::installFilter(nullptr);
    QLoggingCategory::installFilter(&otherLinesOn);
    const auto uninstall = qScopeGuard([] { QLoggingCategory::installFilter(g_qtFilter); });
    ASSERT_TRUE(lcOther().isDebugEnabled());
    {
        TestSupport::LogCapture capture;
        EXPECT_TRUE(lcOther().isDebugEnabled()) << "the capture passed over the filter in place";
        EXPECT_TRUE(lcApplication().isDebugEnabled());
        qCDebug(lcOther) << "written";
        EXPECT_TRUE(capture.contains(QStringLiteral("written")));
    }
    EXPECT_TRUE(lcOther().isDebugEnabled());
}
