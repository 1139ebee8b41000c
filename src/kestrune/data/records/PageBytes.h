#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

// Copies of the many small byte strings of a page read (key names, elements of values)
// cut from shared blocks: one allocation per block instead of one per copy. Each copy is
// a QByteArray of its own that holds a reference to its block, so the block lives as long
// as any copy cut from it, on whatever thread that copy ends up; every copy is followed
// by a NUL byte in the block, as any QByteArray's bytes are.
//
// A copy behaves as any QByteArray: while its block is shared, a change detaches it (the
// bytes are copied first); once it is the block's last holder, it may use the block's room
// in place, which nothing else can see any more. Bytes longer than kOwnBlock get an
// allocation of their own, and a block is at most kMaxBlock bytes, so a copy kept alone
// keeps little of the page's memory alive.
//
// Used on one thread at a time; the copies may go anywhere.
class PageBytes
{
public:
    static constexpr qsizetype kOwnBlock = 1024;
    static constexpr qsizetype kFirstBlock = 4096;
    static constexpr qsizetype kMaxBlock = 64 * 1024;

    // A copy of bytes.
    QByteArray copy(QByteArrayView bytes);

private:
    // The block copies are cut from, and how much of it is used.
    QByteArray m_block;
    qsizetype m_used = 0;
};
