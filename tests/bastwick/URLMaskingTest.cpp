#include <bastwick/URLMasking.h>
#include <bastwick/platform/Log.h>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(URLMasking, HidesEveryPasswordAndKeepsTheRest)
{
    struct Case
    {
        const char *name;
        QString text;
        QString masked;
    };
    const QList<Case> cases = {
        {"user and password", "deraz://alice:S3cretPW@db.example:6379/0",
         "deraz://alice:***@db.example:6379/0"},
        {"password with the URL's own separators", "deraz://alice:p:w/@x y@host:1",
         "deraz://alice:***@host:1"},
        {"inside a longer text, twice", "open deraz://a:one@h:1 then deraz://b:two@k:2 now",
         "open deraz://a:***@k:2 now"},
        {"user without password", "deraz://alice@host:6379", "deraz://alice@host:6379"},
        {"empty password", "deraz://alice:@host", "deraz://alice:@host"},
        {"no user", "deraz://host:6379/3", "deraz://host:6379/3"},
        {"node URL", "3/DB0/user@1:x", "3/DB0/user@1:x"},
        {"no URL", "no password here", "no password here"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Bastwick::maskedURL(c.text), c.masked) << c.name;
        EXPECT_EQ(Bastwick::maskedURL(Bastwick::maskedURL(c.text)), c.masked) << c.name << ": twice is once";
    }
}

TEST(URLMasking, ALogLineNeverShowsAPassword)
{
    TestSupport::LogCapture capture;
    XXXLogWarning(QStringLiteral("connecting deraz://alice:S3cretPW@host:6379"));
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().endsWith(QStringLiteral("connecting deraz://alice:***@host:6379")))
        << qPrintable(capture.lines().first());
}
