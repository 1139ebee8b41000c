#pragma once

#include <hiredis/read.h>

#include <cstring>
#include <string_view>

// The only reads and moves of a hiredis reader's state that hiredis's public functions do
// not offer (its cursor, its length and its task stack). They rely on how hiredis 0.14 lays
// its reader out and uses those fields; HiredisReaderStateTest checks them against the
// reader's own public functions, so an installed hiredis that works otherwise fails there
// rather than in a running import.
namespace Kestrune {

// True when the reader stands at the start of a reply: it has read nothing of one yet.
// hiredis leaves its first task open, without a type, when a read found no byte there.
inline bool readerAtReplyStart(const redisReader &reader)
{
    return reader.ridx == -1 || (reader.ridx == 0 && reader.rstack[0].type < 0);
}

// True when the reader holds bytes it has not read yet, or has begun a reply that it has
// not finished.
inline bool readerHoldsUnreadBytes(const redisReader &reader)
{
    return reader.len > reader.pos || !readerAtReplyStart(reader);
}

// The most bytes a reader's buffer holds before its own parse must run again: hiredis drops
// the bytes read only while it parses, so a run of skipped acknowledgements stops here.
inline constexpr size_t kQueuedSkipLimit = size_t(1) << 16;

// The acknowledgement of a command queued in a transaction, as the server sends it.
inline constexpr std::string_view kQueuedAnswer = "+QUEUED\r\n";

// The acknowledgement of a command queued in a transaction, taken without a parse: when the
// reader stands at the start of a reply (nothing of one read yet), holds no error, has read
// fewer than kQueuedSkipLimit bytes of its buffer and the next bytes are "+QUEUED\r\n",
// moves past them as reading that reply would (the reader then stands at the next reply's
// start) and answers true. Otherwise changes nothing
// and answers false, and the reply is read as usual.
inline bool takeQueuedAnswer(redisReader &reader)
{
    if (reader.err != 0 || !readerAtReplyStart(reader) || reader.pos >= kQueuedSkipLimit ||
        reader.len - reader.pos < kQueuedAnswer.size() ||
        std::memcmp(reader.buf + reader.pos, kQueuedAnswer.data(), kQueuedAnswer.size()) != 0)
        return false;
    reader.pos += kQueuedAnswer.size();
    reader.ridx = -1;
    return true;
}

} // namespace Kestrune
