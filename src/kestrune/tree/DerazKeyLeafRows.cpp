/*
 * Serves tree rows from a key list that may hold blank keys the tree hides: the constructor
 * records each blank key's list position in ascending order, every index-based method turns a
 * shown index into a list position through keyListPosition, and the URL lookups turn a list
 * position back by subtracting the hidden positions before it. Names and URLs are derived on each
 * call, except for keys longer than kLongText, whose results are kept by list position, names in a
 * hash without bound and URLs in a cost-bounded cache; both are mutable because every lookup is
 * const.
 */
#include <kestrune/tree/DerazKeyLeafRows.h>

#include <kestrune/data/records/CellText.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/tree/KeyTreeNodes.h>

#include <algorithm>

DerazKeyLeafRows::DerazKeyLeafRows(const QString &dbNodeURL, const DerazKeyList &keys)
    : m_dbNodeURL(dbNodeURL)
    , m_keys(keys)
{
    // One ascending pass, so m_hidden comes out sorted, which the binary searches below rely on.
    const qsizetype n = m_keys.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isBlankKey(m_keys.view(i)))
            m_hidden.append(i);
    }
}

bool DerazKeyLeafRows::isBlankKey(QByteArrayView key)
{
    // Only these six ASCII white-space bytes count as blank; any other byte, including those of
    // non-ASCII white space, keeps the key shown.
    for (const char c : key) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\v':
        case '\f':
            continue;
        default:
            return false;
        }
    }
    return true;
}

qsizetype DerazKeyLeafRows::childCount() const
{
    // For example 10 keys of which 2 are blank give 8 rows.
    return m_keys.size() - m_hidden.size();
}

qsizetype DerazKeyLeafRows::keyListPosition(qsizetype index) const
{
    if (m_hidden.isEmpty())
        return index;
    // The position p of the shown row satisfies p = index + (hidden positions <= p).
    qsizetype position = index;
    // Each step counts the hidden positions up to the guess and moves the guess forward until it
    // stops; with hidden {1, 3} and index 2: 2 gives 3, 3 gives 4, 4 gives 4, so row 2 is list
    // position 4.
    for (;;) {
        const qsizetype hiddenUpTo =
            std::upper_bound(m_hidden.cbegin(), m_hidden.cend(), position) - m_hidden.cbegin();
        const qsizetype next = index + hiddenUpTo;
        if (next == position)
            return position;
        position = next;
    }
}

QByteArray DerazKeyLeafRows::keyAt(qsizetype index) const
{
    // An out-of-range row gives an empty key instead of a position past the end.
    if (index < 0 || index >= childCount())
        return {};
    return m_keys.at(keyListPosition(index));
}

QString DerazKeyLeafRows::nameAt(qsizetype index) const
{
    const qsizetype position = keyListPosition(index);
    const QByteArrayView key = m_keys.view(position);
    // Short keys are converted on each call; only a longer one's text is kept, once per position.
    if (key.size() <= Kestrune::kLongText)
        return Kestrune::displayText(key.toByteArray());
    auto known = m_longNames.constFind(position);
    if (known == m_longNames.cend())
        known = m_longNames.insert(position, Kestrune::displayText(m_keys.at(position)));
    return *known;
}

QString DerazKeyLeafRows::urlAt(qsizetype index) const
{
    const qsizetype position = keyListPosition(index);
    const QByteArrayView key = m_keys.view(position);
    if (key.size() <= Kestrune::kLongText)
        return DataStoreBO::keyNodeURL(m_dbNodeURL, key.toByteArray());
    if (const QString *known = m_longUrls.object(position))
        return *known;
    const QString url = DataStoreBO::keyNodeURL(m_dbNodeURL, m_keys.at(position));
    // The cost is the URL's length, so older URLs are evicted past the bound and rebuilt when
    // asked again; returning the local copy keeps the answer valid even if the cache drops the
    // entry at once.
    m_longUrls.insert(position, new QString(url), url.size());
    return url;
}

QVariant DerazKeyLeafRows::childValue(qsizetype index, const QString &key) const
{
    if (index < 0 || index >= childCount())
        return {};
    if (key == QLatin1String("type"))
        return kDerazKeyNode;
    if (key == QLatin1String("name"))
        return nameAt(index);
    if (key == QLatin1String("url"))
        return urlAt(index);
    return {};
}

qsizetype DerazKeyLeafRows::indexOfUrl(const QString &url) const
{
    // A URL of another database node, or one without a table part, names no key of this node.
    if (DataStoreBO::dbStoreURLFromNodeURL(url) != m_dbNodeURL || DataStoreBO::tableNameByURL(url).isNull())
        return -1;
    const qsizetype position = m_keys.indexOf(DataStoreBO::keyNameByURL(url));
    if (position < 0)
        return -1;
    // lower_bound counts the blank keys before the position and shows whether the key itself is
    // blank; with hidden {1, 3}, the key at 4 is row 4 - 2 = 2.
    const auto hidden = std::lower_bound(m_hidden.cbegin(), m_hidden.cend(), position);
    if (hidden != m_hidden.cend() && *hidden == position)
        return -1;
    return position - (hidden - m_hidden.cbegin());
}

QList<qsizetype> DerazKeyLeafRows::indexesOfUrls(const QSet<QString> &urls) const
{
    if (urls.size() <= kFewUrls)
        return TreeLeafRows::indexesOfUrls(urls); // a plain search per url is faster
    // Gathering the keys into a set makes each list key a single hash lookup during the one pass.
    QSet<QByteArray> keys;
    for (const QString &url : urls)
        if (DataStoreBO::dbStoreURLFromNodeURL(url) == m_dbNodeURL &&
            !DataStoreBO::tableNameByURL(url).isNull())
            keys.insert(DataStoreBO::keyNameByURL(url));
    QList<qsizetype> found;
    if (keys.isEmpty())
        return found;
    // Shown rows skip the blank keys: walk the hidden positions alongside.
    auto hidden = m_hidden.cbegin();
    const qsizetype n = m_keys.size();
    for (qsizetype position = 0; position < n; ++position) {
        if (hidden != m_hidden.cend() && *hidden == position) {
            ++hidden;
            continue;
        }
        const QByteArrayView key = m_keys.view(position);
        // fromRawData wraps the key's bytes without copying them for the lookup.
        if (keys.contains(QByteArray::fromRawData(key.data(), key.size())))
            found.append(position - (hidden - m_hidden.cbegin()));
    }
    return found;
}
