#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstring>

// Appends to a byte array through a raw pointer, for text made of many small pieces (a
// quote, a run of plain bytes, a comma ...) without a call into the array for each: the
// writer takes the array's whole capacity as room ahead of the pieces, and cuts the array
// back to what was written when it goes. The capacity grows by doubling as for any append,
// so memory is what appending the same bytes would take: a large value reserves no more
// than its own length, whatever its escaped form could come to.
//
// Nothing else may use the array while the writer lives: its size then includes the room
// not yet written.
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray &out)
        : m_out(out)
    {
    }
    ~ByteWriter() { finish(); }
    ByteWriter(const ByteWriter &) = delete;
    ByteWriter &operator=(const ByteWriter &) = delete;

    void put(char byte)
    {
        reserve(1);
        *m_pos++ = byte;
    }

    void put(const char *bytes, qsizetype size)
    {
        reserve(size);
        if (size > 0)
            std::memcpy(m_pos, bytes, size_t(size));
        m_pos += size;
    }

    void put(QByteArrayView bytes) { put(bytes.data(), bytes.size()); }

    // A string literal, without its terminating zero.
    template <qsizetype N> void putLiteral(const char (&literal)[N]) { put(literal, N - 1); }

    // The size bytes written from position from on (size() before them) written again;
    // they must have been written through this writer.
    void repeat(qsizetype from, qsizetype size)
    {
        Q_ASSERT(m_begin && from >= 0 && from + size <= m_pos - m_begin);
        reserve(size);
        if (size > 0)
            std::memcpy(m_pos, m_begin + from, size_t(size));
        m_pos += size;
    }

    // The bytes of the array written so far, those before the writer's included.
    qsizetype size() const { return m_begin ? m_pos - m_begin : m_out.size(); }

    // The array cut back to what was written (done when the writer goes).
    void finish();

private:
    // The least room asked for when the array must grow, so that a short text written to
    // an empty array takes one step.
    static constexpr qsizetype kLeastRoom = 256;

    // Room for at least size more bytes.
    void reserve(qsizetype size)
    {
        if (m_end - m_pos < size)
            grow(size);
    }
    void grow(qsizetype size);

    QByteArray &m_out;
    // The array's bytes while the writer has lengthened it, else null.
    char *m_begin = nullptr;
    char *m_pos = nullptr;
    char *m_end = nullptr;
};
