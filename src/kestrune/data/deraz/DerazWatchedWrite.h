#pragma once

#include "kestrune/data/deraz/HiredisClient.h"
#include "kestrune/data/deraz/WriteOutcome.h"
#include "kestrune/data/records/DerazKV.h"

#include <QtCore/QByteArrayList>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Kestrune {

// A write that lands whole, on keys as they were seen, or not at all (runWatchedWrite).
struct WatchedWrite
{
    // The keys the body writes: each must hold type or nothing (their TYPE is read).
    QByteArrayList written = {};
    int type = -1;
    // Keys watched besides, the ones the reads check (the key an update changes, the
    // list an element is removed from).
    QByteArrayList watchedToo = {};
    // Read after the TYPEs, each answer handed to readAnswer by its index in reads.
    QList<DerazArgv> reads = {};
    HiredisClient::RawVisitor readAnswer = {};
    // Once every answer came: nothing when the keys hold what the write expects, else how
    // the write ends (changed by another client, refused), with nothing sent.
    std::function<std::optional<WriteOutcome>()> judgeReads = {};
    // Sent as [body..., EXEC] after MULTI.
    QList<DerazArgv> body = {};
    // The operation its log line names.
    QString operation = {};
    // What the user is told when a watched key changes between the WATCH and the EXEC.
    QString changedReason = {};
    // The words that end a refusal met before anything of the write went out (at the
    // WATCH step or the reads), unless it says them already; "nothing was saved" when empty.
    QString nothingDone = {};
};

// The one road of a write that must land whole, on keys as they were seen: WATCH over the
// keys it writes and the ones it checks; the TYPE of each key it writes, which must be
// the write's type or none (so no write fails half-way and no expiry lands on another
// client's key); the reads, judged; MULTI, sent with them as the last command of that one
// round trip; then [body..., EXEC] on the session that sent the WATCH, or nothing at all
// when that session was lost (a WATCH lives only in its session), when MULTI opened no
// transaction (UNWATCH is sent instead), or when the answers before it stop the write
// (DISCARD, or UNWATCH where MULTI opened nothing). A key that changes after the WATCH
// makes the server discard the transaction: changed by another client. A write that
// watches no key sends MULTI alone, then its body and EXEC. A write refused before its
// body went out says that nothing was done.
WriteOutcome runWatchedWrite(HiredisClient &client, const WatchedWrite &write);

} // namespace Kestrune
