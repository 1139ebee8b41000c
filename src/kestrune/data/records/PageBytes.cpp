/*
 * Copies the bytes into the current shared block and returns a QByteArray that points into that
 * block, replacing the block with a larger one when it lacks room.
 */
#include "kestrune/data/records/PageBytes.h"

#include <cstring>

QByteArray PageBytes::copy(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    if (size == 0)
        return QByteArray(bytes.data(), 0);
    if (size > kOwnBlock)
        return bytes.toByteArray();
    // The bytes and the NUL after them.
    if (m_block.isNull() || m_block.size() - m_used < size + 1) {
        // Block sizes run 4096, 8192, 16384, 32768, then stay at 65536.
        const qsizetype next = m_block.isNull() ? kFirstBlock : qMin(2 * m_block.size(), kMaxBlock);
        // Uninitialised: every byte handed out is written first.
        m_block = QByteArray(next, Qt::Uninitialized);
        m_used = 0;
    }
    char *const at = m_block.data_ptr().data() + m_used;
    std::memcpy(at, bytes.data(), size_t(size));
    at[size] = '\0';
    m_used += size + 1;
    // The extra reference keeps the block alive after m_block moves on to a new one.
    QByteArray::DataPointer shared(m_block.data_ptr().d_ptr(), at, size);
    shared.ref();
    return QByteArray(std::move(shared));
}
