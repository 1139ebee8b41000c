// The client's reads of a hiredis reader's private state, checked against what the
// reader's public functions (feed, get reply) do with the same bytes: an installed hiredis
// that lays its reader out otherwise, or moves its cursor otherwise, fails here.

#include <kestrune/data/deraz/HiredisReaderState.h>

#include <gtest/gtest.h>

#include <hiredis/hiredis.h>

#include <memory>
#include <string>

namespace {

using ReaderPtr = std::unique_ptr<redisReader, decltype(&redisReaderFree)>;
using ReplyPtr = std::unique_ptr<redisReply, decltype(&freeReplyObject)>;

ReaderPtr makeReader()
{
    return ReaderPtr(redisReaderCreate(), &redisReaderFree);
}

void feed(redisReader &reader, const std::string &bytes)
{
    ASSERT_EQ(redisReaderFeed(&reader, bytes.data(), bytes.size()), REDIS_OK);
}

// The next whole reply through the public function; null when none is complete yet.
ReplyPtr nextReply(redisReader &reader)
{
    void *reply = nullptr;
    EXPECT_EQ(redisReaderGetReply(&reader, &reply), REDIS_OK) << redisReaderGetError(&reader);
    return ReplyPtr(static_cast<redisReply *>(reply), &freeReplyObject);
}

// Skipped acknowledgements leave the reader where reading them would have: the reply after
// them is the next one hiredis reads, and nothing is left over.
TEST(HiredisReaderState, SkippedAcknowledgementsLeaveTheReaderAtTheNextReply)
{
    const ReaderPtr reader = makeReader();
    feed(*reader, "+QUEUED\r\n+QUEUED\r\n:7\r\n");
    EXPECT_TRUE(Kestrune::readerHoldsUnreadBytes(*reader));
    EXPECT_TRUE(Kestrune::takeQueuedAnswer(*reader));
    EXPECT_TRUE(Kestrune::takeQueuedAnswer(*reader));
    EXPECT_FALSE(Kestrune::takeQueuedAnswer(*reader)) << "an integer is no acknowledgement";
    const ReplyPtr seven = nextReply(*reader);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->type, REDIS_REPLY_INTEGER);
    EXPECT_EQ(seven->integer, 7);
    EXPECT_FALSE(Kestrune::readerHoldsUnreadBytes(*reader));
    EXPECT_FALSE(nextReply(*reader));

    // hiredis leaves a reply open, with nothing read of it, when it found no byte: still the
    // start of a reply.
    EXPECT_FALSE(Kestrune::readerHoldsUnreadBytes(*reader));
    feed(*reader, "+QUEUED\r\n");
    EXPECT_TRUE(Kestrune::takeQueuedAnswer(*reader));
    EXPECT_FALSE(Kestrune::readerHoldsUnreadBytes(*reader));
    EXPECT_FALSE(nextReply(*reader));
}

// Inside a reply that hiredis has begun, the same bytes are an element or the rest of a
// line: they are left to hiredis, which reads them as such.
TEST(HiredisReaderState, BytesInsideABegunReplyAreLeftToTheReader)
{
    {
        SCOPED_TRACE("an array's element");
        const ReaderPtr reader = makeReader();
        feed(*reader, "*2\r\n:1\r\n");
        EXPECT_FALSE(nextReply(*reader)) << "the array waits for its second element";
        EXPECT_TRUE(Kestrune::readerHoldsUnreadBytes(*reader)) << "a reply begun";
        feed(*reader, "+QUEUED\r\n");
        EXPECT_FALSE(Kestrune::takeQueuedAnswer(*reader));
        const ReplyPtr array = nextReply(*reader);
        ASSERT_TRUE(array);
        ASSERT_EQ(array->type, REDIS_REPLY_ARRAY);
        ASSERT_EQ(array->elements, 2u);
        EXPECT_EQ(array->element[1]->type, REDIS_REPLY_STATUS);
        EXPECT_EQ(std::string(array->element[1]->str, array->element[1]->len), "QUEUED");
    }
    {
        SCOPED_TRACE("a line cut short");
        const ReaderPtr reader = makeReader();
        feed(*reader, "+QUE");
        EXPECT_FALSE(Kestrune::takeQueuedAnswer(*reader)) << "not all of it is there";
        EXPECT_FALSE(nextReply(*reader));
        EXPECT_TRUE(Kestrune::readerHoldsUnreadBytes(*reader));
        feed(*reader, "UED\r\n+QUEUED\r\n");
        EXPECT_FALSE(Kestrune::takeQueuedAnswer(*reader)) << "the cursor stands inside the line";
        const ReplyPtr status = nextReply(*reader);
        ASSERT_TRUE(status);
        EXPECT_EQ(std::string(status->str, status->len), "QUEUED");
        EXPECT_TRUE(Kestrune::takeQueuedAnswer(*reader)) << "the next reply starts here";
    }
    {
        SCOPED_TRACE("a reader that failed");
        const ReaderPtr reader = makeReader();
        feed(*reader, "!what\r\n+QUEUED\r\n");
        void *reply = nullptr;
        EXPECT_EQ(redisReaderGetReply(reader.get(), &reply), REDIS_ERR);
        EXPECT_FALSE(Kestrune::takeQueuedAnswer(*reader));
    }
}

// A long run of acknowledgements stops being skipped once the reader's buffer holds
// kQueuedSkipLimit bytes read: hiredis's own read takes the next one and drops the bytes
// read, and skipping goes on from there. The buffer never grows past the run's bytes.
TEST(HiredisReaderState, ALongRunIsHandedBackToTheReaderToDropWhatWasRead)
{
    const ReaderPtr reader = makeReader();
    const std::string acknowledgement = "+QUEUED\r\n";
    const size_t count = 3 * Kestrune::kQueuedSkipLimit / acknowledgement.size();
    std::string run;
    for (size_t i = 0; i < count; ++i)
        run += acknowledgement;
    feed(*reader, run);
    size_t answered = 0;
    size_t readByHiredis = 0;
    while (answered < count) {
        if (Kestrune::takeQueuedAnswer(*reader)) {
            ++answered;
            continue;
        }
        const ReplyPtr reply = nextReply(*reader);
        ASSERT_TRUE(reply) << "after " << answered << " answers";
        EXPECT_EQ(std::string(reply->str, reply->len), "QUEUED");
        ++answered;
        ++readByHiredis;
    }
    EXPECT_EQ(readByHiredis, 2u) << "once after each limit's worth of bytes";
    EXPECT_FALSE(Kestrune::readerHoldsUnreadBytes(*reader));
    EXPECT_FALSE(nextReply(*reader));
}

} // namespace
