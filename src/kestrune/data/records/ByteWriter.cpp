#include <kestrune/data/records/ByteWriter.h>

#include <algorithm>

void ByteWriter::grow(qsizetype size)
{
    const qsizetype written = m_begin ? m_pos - m_begin : m_out.size();
    const qsizetype needed = written + size;
    // The array's capacity grows by doubling, as it does for any append; the room is all
    // of it, so a text rarely needs more than one step and a large value takes no more
    // than an append of it would.
    if (needed > m_out.capacity())
        m_out.resize(std::max(needed, written + kLeastRoom));
    m_out.resize(std::max(needed, m_out.capacity()));
    m_begin = m_out.data();
    m_pos = m_begin + written;
    m_end = m_begin + m_out.size();
}

void ByteWriter::finish()
{
    if (!m_begin)
        return;
    m_out.resize(m_pos - m_begin);
    m_begin = m_pos = m_end = nullptr;
}
