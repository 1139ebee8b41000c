/*
 * Keeps every key back to back in one buffer, with offsets marking where each key ends. Append
 * adds the leading zero offset on the first key, then each key's end offset. Every reader (view,
 * mid, indexOf, without, equality) goes through view. fromList sums the key sizes first, so the
 * buffer and offsets are reserved once.
 */
#include <kestrune/data/records/DerazKeyList.h>

#include <kestrune/data/records/PageBytes.h>

#include <cstring>
#include <string_view>
#include <unordered_set>

DerazKeyList DerazKeyList::fromList(const QByteArrayList &keys)
{
    DerazKeyList list;
    qsizetype bytes = 0;
    for (const QByteArray &k : keys)
        bytes += k.size();
    list.reserve(keys.size(), bytes);
    for (const QByteArray &k : keys)
        list.append(k);
    return list;
}

QByteArrayView DerazKeyList::view(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    const qint64 from = m_offsets[i];
    // For keys "ab" and "c" the offsets are 0, 2, 3, so view(1) spans buffer bytes [2, 3), which
    // is "c".
    return QByteArrayView(m_buffer.constData() + from, qsizetype(m_offsets[i + 1] - from));
}

QByteArrayList DerazKeyList::mid(qsizetype from, qsizetype length) const
{
    QByteArrayList out;
    const qsizetype n = size();
    if (from < 0)
        from = 0;
    if (from >= n)
        return out;
    // For n = 5 and from = 3, a length of 10 or -1 both clip to = 5; a length of 1 gives to = 4.
    qsizetype to = (length < 0 || length > n - from) ? n : from + length;
    out.reserve(to - from);
    // The copies share blocks: a page of keys costs a few allocations, not one a key.
    PageBytes bytes;
    for (qsizetype i = from; i < to; ++i)
        out.append(bytes.copy(view(i)));
    return out;
}

qsizetype DerazKeyList::indexOf(QByteArrayView key) const
{
    const qsizetype n = size();
    // A linear scan comparing bytes, so the cost grows with the list size.
    for (qsizetype i = 0; i < n; ++i) {
        if (view(i) == key)
            return i;
    }
    return -1;
}

void DerazKeyList::reserve(qsizetype keys, qsizetype bytes)
{
    m_buffer.reserve(bytes);
    // One offset more than keys, for the leading zero.
    m_offsets.reserve(keys + 1);
}

void DerazKeyList::append(QByteArrayView key)
{
    if (m_offsets.isEmpty())
        m_offsets.append(0);
    m_buffer.append(key);
    m_offsets.append(m_buffer.size());
}

void DerazKeyList::clear()
{
    m_buffer.clear();
    m_offsets.clear();
}

DerazKeyList DerazKeyList::without(const QByteArrayList &keys) const
{
    // Views over the caller's keys: no copy per key of the list.
    std::unordered_set<std::string_view> gone;
    gone.reserve(size_t(keys.size()));
    for (const QByteArray &k : keys)
        gone.insert(std::string_view(k.constData(), size_t(k.size())));
    DerazKeyList out;
    out.reserve(size(), m_buffer.size());
    for (qsizetype i = 0; i < size(); ++i) {
        const QByteArrayView k = view(i);
        if (!gone.count(std::string_view(k.data(), size_t(k.size()))))
            out.append(k);
    }
    return out;
}

qsizetype DerazKeyList::memoryUsage() const
{
    // Capacities, not sizes, are counted, so reserved but unused room is included.
    return m_buffer.capacity() + m_offsets.capacity() * qsizetype(sizeof(qint64));
}

bool DerazKeyList::operator==(const DerazKeyList &other) const
{
    // Only the key bytes are compared, so lists with different reserved capacity can still be
    // equal.
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (view(i) != other.view(i))
            return false;
    }
    return true;
}
