// How a write left without its replies ends.

#include <kestrune/data/deraz/WriteOutcome.h>

#include <gtest/gtest.h>

namespace {

using Kind = WriteOutcome::Kind;

// A write left without its replies is of unknown outcome only once a command that may
// write had gone out, and refused otherwise; its reason is the connection's, or says that
// no reply came. A single command's missing reply is told the same way.
TEST(WriteOutcome, AWriteLeftWithoutItsRepliesIsOfUnknownOutcomeOnlyOnceItHadGoneOut)
{
    struct Case
    {
        QString error;
        bool outcomeUnknown;
        Kind kind;
        qint64 code;
        QString reason;
    };
    const QList<Case> cases = {
        {QStringLiteral("Connection reset"), true, Kind::OutcomeUnknown, kDerazOutcomeUnknownCode,
         QStringLiteral("Connection reset")},
        {QStringLiteral("Connection reset"), false, Kind::Refused, kDerazFailedCode,
         QStringLiteral("Connection reset")},
        {{},
         true,
         Kind::OutcomeUnknown,
         kDerazOutcomeUnknownCode,
         QStringLiteral("no reply from the server")},
        {{}, false, Kind::Refused, kDerazFailedCode, QStringLiteral("no reply from the server")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString() + (c.outcomeUnknown ? ", gone out" : ", not gone out"));
        for (const WriteOutcome &outcome :
             {WriteOutcome::noReply(c.error, c.outcomeUnknown),
              WriteOutcome::ofReply(DerazReply::noReply(c.error, c.outcomeUnknown))}) {
            EXPECT_EQ(outcome.kind(), c.kind);
            ASSERT_TRUE(outcome.error());
            EXPECT_EQ(outcome.error()->code, c.code);
            EXPECT_EQ(outcome.reason().toStdString(), c.reason.toStdString());
            EXPECT_EQ(outcome.mayHaveChanged(), c.outcomeUnknown);
        }
    }
}

} // namespace
