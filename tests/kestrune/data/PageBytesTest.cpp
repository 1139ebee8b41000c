#include <kestrune/data/records/PageBytes.h>

#include <gtest/gtest.h>

#include <QtCore/QByteArrayList>

#include <optional>
#include <thread>

namespace {

// Texts of every size a page read cuts: empty, small, at and past the size that gets an
// allocation of its own, and enough of them to fill several blocks.
QByteArrayList sampleTexts()
{
    QByteArrayList texts{"", QByteArray("\0a\0", 3), "x", QByteArray(PageBytes::kOwnBlock, 'o'),
                         QByteArray(PageBytes::kOwnBlock + 1, 'p')};
    for (int i = 0; texts.size() < 5000; ++i)
        texts.append(QByteArray::number(i).repeated(1 + i % 40));
    return texts;
}

QByteArrayList copies(const QByteArrayList &texts, std::optional<PageBytes> &bytes)
{
    QByteArrayList out;
    for (const QByteArray &text : texts)
        out.append(bytes->copy(text));
    return out;
}

} // namespace

TEST(PageBytes, CopiesKeepTheirBytesAfterTheBlocksOwnerAndTheOtherCopiesAreGone)
{
    const QByteArrayList texts = sampleTexts();
    std::optional<PageBytes> bytes(std::in_place);
    QByteArrayList made = copies(texts, bytes);
    bytes.reset();
    // Half the copies go on another thread, as a page's records go to the main thread.
    QByteArrayList gone = made.mid(0, made.size() / 2);
    made = made.mid(made.size() / 2);
    std::thread([gone = std::move(gone)]() mutable { gone.clear(); }).join();
    const QByteArrayList kept = texts.mid(texts.size() / 2);
    ASSERT_EQ(made.size(), kept.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i], kept[i]);
        // Each copy ends in a NUL byte, as every QByteArray does.
        EXPECT_EQ(made[i].constData()[made[i].size()], '\0');
    }
    EXPECT_TRUE(bytes.emplace().copy(QByteArrayView("", 0)).isEmpty());
    EXPECT_FALSE(bytes->copy(QByteArrayView("", 0)).isNull());
}

TEST(PageBytes, ChangingACopyChangesNoOtherCopy)
{
    const QByteArrayList texts = sampleTexts();
    std::optional<PageBytes> bytes(std::in_place);
    QByteArrayList made = copies(texts, bytes);
    // While the block is shared, every change detaches: the neighbours stay as they were.
    for (qsizetype i = 0; i < made.size(); i += 3) {
        made[i].append("tail");
        if (made[i].size() > 4) {
            made[i].data()[0] = '#';
            made[i].prepend("head");
        }
    }
    bytes.reset();
    for (qsizetype i = 0; i < made.size(); ++i) {
        if (i % 3 != 0) {
            EXPECT_EQ(made[i], texts[i]);
            continue;
        }
        QByteArray expected = texts[i] + "tail";
        if (expected.size() > 4) {
            expected[0] = '#';
            expected.prepend("head");
        }
        EXPECT_EQ(made[i], expected);
    }
    // The last copy of a block may grow in place; nothing is left to see it.
    QByteArray last = made.takeLast();
    made.clear();
    const QByteArray before = last;
    last.append(QByteArray(100, 'z'));
    EXPECT_EQ(last, before + QByteArray(100, 'z'));
}
