#pragma once

#include "kestrune/data/records/DerazKeyList.h"
#include "kestrune/data/records/DerazReply.h"

#include <QtCore/QByteArrayView>

struct redisReply;

// One element of an array reply read as a summary, handed to a DerazElementReader as it
// arrives instead of being built: its depth (1 for an element of the reply itself, 2 for
// an element of one of those, ...), the position of the element of depth 1 it is part of
// (its own for depth 1), its own position in its array, its kind, and its bytes (texts),
// value (integers) or announced number of elements (arrays, whose elements follow).
struct DerazReplyElement
{
    int depth = 0;
    qsizetype top = 0;
    qsizetype index = 0;
    DerazReply::Kind kind = DerazReply::Kind::NoReply;
    QByteArrayView text;
    qint64 integer = 0;

    bool isText() const
    {
        return kind == DerazReply::Kind::String || kind == DerazReply::Kind::Status ||
               kind == DerazReply::Kind::Error;
    }
};

// Takes the elements of chosen array replies of a batch as they arrive: those replies are
// read as summaries (DerazRawReply), so no object is built for any of their elements and a
// reader keeps only what it needs, in the form it needs.
class DerazElementReader
{
public:
    virtual ~DerazElementReader() = default;
    // Whether the reply at this position of the batch is read element by element.
    virtual bool reads(qsizetype reply) const = 0;
    // An element of that reply, in reply order.
    virtual void element(qsizetype reply, const DerazReplyElement &element) = 0;
};

// A read-only view of one reply as hiredis hands it over, valid while that reply lives
// (inside a visit of HiredisClient). It is the only code that reads hiredis's reply
// structure: everything else sees this view or the converted DerazReply, and converts
// only the parts it keeps.
//
// A reply read with the summary reader functions is an array summary: hiredis's reader
// builds no element objects for it, and the view knows only the number of elements, how
// many of them are errors, and the first error element (the EXEC reply of a removal of a
// million keys costs a few bytes instead of a million reply objects).
//
// Lives on the thread that read the reply (the connection's queue).
class DerazRawReply
{
public:
    explicit DerazRawReply(const redisReply *reply = nullptr)
        : m_reply(reply)
    {
    }

    // A reply object as hiredis's reader hands it over (untyped).
    static DerazRawReply ofReaderObject(const void *object)
    {
        return DerazRawReply(static_cast<const redisReply *>(object));
    }

    // The hiredis reader functions (a redisReplyObjectFunctions) every context reads with:
    // hiredis's reply objects, but an array's element vector grows as its elements arrive
    // instead of being made for the length its header announces, so a server announcing
    // billions of elements and sending none costs nothing. Objects are freed by release().
    static void *readerFunctions();
    // hiredis reader functions (a redisReplyObjectFunctions) that read an array reply as
    // a summary; replies of other kinds are read as usual. Their objects are freed by
    // release() like any other reply.
    static void *summaryReaderFunctions();

    // Where the summary reader functions hand the elements of the reply being read: the
    // hiredis reader's privdata while that reply is read (null: elements are only counted).
    struct ElementTarget
    {
        DerazElementReader *reader = nullptr;
        qsizetype reply = 0;
    };

    // Frees a reply object of these reader functions (freeReplyObject, except for the
    // shared status "QUEUED": a transaction's acknowledgements are never built, one object
    // stands for all of them).
    static void release(void *object);
    // A view of that shared acknowledgement.
    static DerazRawReply queued();
    // Whether this is that acknowledgement (every status QUEUED these reader functions
    // read is): a pointer test, made for each of a transaction's acknowledgements.
    bool isQueued() const;

    // True for an array read as a summary.
    bool isSummary() const;

    // NoReply for a view of nothing; a reply of a type this client does not know reads as
    // a bulk text, which converts to "unknown type for: " followed by its bytes.
    DerazReply::Kind kind() const;
    bool isNull() const { return m_reply == nullptr; }
    bool isError() const { return kind() == DerazReply::Kind::Error; }
    bool isArray() const { return kind() == DerazReply::Kind::Array; }
    bool isInteger() const { return kind() == DerazReply::Kind::Integer; }
    // A bulk text, status or error (a reply of an unknown type included).
    bool isText() const;
    // A status or bulk text (of a known type) of exactly "OK".
    bool isOK() const;

    // The bytes of a text reply (empty for the other kinds).
    QByteArrayView text() const;
    // The text as toReply() converts it: a copy of the bytes, with "unknown type for: "
    // before those of a reply of an unknown type (empty for the other kinds).
    QByteArray toText() const;
    qint64 integer() const;
    // The elements of an array (0 for the other kinds).
    qsizetype size() const;
    // The element at i, or a view of nothing outside the array (and, for a summary, at
    // every position but that of its first error).
    DerazRawReply at(qsizetype i) const;
    // The position of the first error element of an array, or -1.
    qsizetype firstErrorElement() const;
    // How many elements of an array, a summary's included, are errors (0 for the other
    // kinds).
    qsizetype errorElements() const;
    // The sum of the integer elements of an array, a summary's included (0 for the
    // other kinds): how many keys a transaction of DEL commands removed.
    qint64 integerSum() const;

    // The converted reply (recursively for arrays); NUL bytes and bytes that are not
    // UTF-8 survive. A summary converts to an array of the one element it kept, if any.
    DerazReply toReply() const;
    // The bulk-text (and status) elements of an array, in reply order; other element
    // kinds, and a reply that is not an array, give no key.
    DerazKeyList toKeyList() const;

private:
    // The element objects the reply holds (for a summary, at most its first error).
    qsizetype stored() const;

    const redisReply *m_reply = nullptr;
};
