/*
 * Checks IndexSet, a set of non-negative indexes kept as a list of ranges, against expected range
 * lists, expected index lists and a plain std::set. Each table case starts from a fresh, empty
 * set, so cases never affect one another. Comparing ranges() rather than indexes also checks that
 * the set stays in its merged form, not just that it holds the right members. A seeded random run
 * applies add, remove and shift edits, and after every step compares both the indexes and the
 * range layout with the model.
 */
#include <bastwick/IndexSet.h>

#include "support/SeededRandom.h"

#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

#include <set>

using Bastwick::IndexSet;
using Bastwick::Range;

namespace {

// Each pair is (location, length), so {1, 3} stands for the indexes 1, 2 and 3.
QList<Range> rangesOf(std::initializer_list<std::pair<qint64, qint64>> list)
{
    QList<Range> ranges;
    for (const auto &[location, length] : list)
        ranges.append(Range(location, length));
    return ranges;
}

// The indexes of a set, read through its iterator.
std::set<qint64> indexesOf(const IndexSet &set)
{
    // Reading through begin() and end() checks the iterator itself, not only toList().
    return std::set<qint64>(set.begin(), set.end());
}

} // namespace

TEST(IndexSet, AddAndRemoveKeepRangesSortedDisjointAndMerged)
{
    struct Case
    {
        const char *name;
        std::function<void(IndexSet &)> edit;
        QList<Range> expected;
    };
    // Each expected list is the only merged form of its indexes: {1,1},{2,1} would fail where
    // {1,2} is expected, even though both hold the same members.
    const Case cases[] = {
        {"adjacent indexes merge",
         [](IndexSet &s) {
             s.addIndex(2);
             s.addIndex(1);
             s.addIndex(3);
         },
         rangesOf({{1, 3}})},
        {"gap stays",
         [](IndexSet &s) {
             s.addIndex(1);
             s.addIndex(3);
         },
         rangesOf({{1, 1}, {3, 1}})},
        {"range bridging two ranges",
         [](IndexSet &s) {
             s.addIndexesInRange(Range(0, 2));
             s.addIndexesInRange(Range(5, 2));
             // Range(2, 3) covers 2..4, which touches 0..1 on one side and 5..6 on the other, so
             // all three ranges join into one, 0..6 with length 7.
             s.addIndexesInRange(Range(2, 3));
         },
         rangesOf({{0, 7}})},
        {"range swallowing several",
         [](IndexSet &s) {
             s.addIndex(3);
             s.addIndex(5);
             s.addIndex(9);
             s.addIndexesInRange(Range(1, 10));
         },
         rangesOf({{1, 10}})},
        {"insert before the first",
         [](IndexSet &s) {
             s.addIndex(10);
             s.addIndex(2);
         },
         rangesOf({{2, 1}, {10, 1}})},
        {"remove from the middle splits",
         [](IndexSet &s) {
             s.addIndexesInRange(Range(0, 10));
             s.removeIndex(4);
         },
         rangesOf({{0, 4}, {5, 5}})},
        {"remove a range across ranges",
         [](IndexSet &s) {
             s.addIndexesInRange(Range(0, 3));
             s.addIndexesInRange(Range(5, 3));
             s.addIndexesInRange(Range(10, 3));
             // Range(2, 10) covers 2..11: it cuts 0..2 down to 0..1, removes 5..7 entirely and
             // leaves only 12 of 10..12.
             s.removeIndexesInRange(Range(2, 10));
         },
         rangesOf({{0, 2}, {12, 1}})},
        {"remove what is not there",
         [](IndexSet &s) {
             s.addIndex(1);
             s.removeIndex(2);
             s.removeIndex(0);
         },
         rangesOf({{1, 1}})},
        {"negative indexes are ignored",
         [](IndexSet &s) {
             s.addIndex(-1);
             // Range(-3, 5) covers -3..1; only its non-negative part, 0 and 1, is kept, which
             // gives {0, 2}.
             s.addIndexesInRange(Range(-3, 5));
         },
         rangesOf({{0, 2}})},
        {"empty ranges change nothing",
         [](IndexSet &s) {
             s.addIndexesInRange(Range(4, 0));
             // A range with zero or negative length adds nothing.
             s.addIndexesInRange(Range(4, -2));
         },
         {}},
        {"set operations",
         [](IndexSet &s) {
             s.addIndexes(IndexSet{1, 2, 3, 7});
             s.removeIndexes(IndexSet{2, 7, 9});
         },
         rangesOf({{1, 1}, {3, 1}})},
    };
    for (const Case &c : cases) {
        IndexSet set;
        c.edit(set);
        // The case name is streamed into the failure message so a mismatch shows which case
        // failed.
        EXPECT_EQ(set.ranges(), c.expected) << c.name;
    }
}

TEST(IndexSet, QueriesAndIteration)
{
    // The initializer list is unordered; the set holds three ranges, 1..3, 7 and 10, yet count()
    // gives five because it counts indexes, not ranges.
    IndexSet set{7, 1, 2, 3, 10};
    EXPECT_EQ(set.count(), 5);
    EXPECT_EQ(set.firstIndex(), 1);
    EXPECT_EQ(set.lastIndex(), 10);
    EXPECT_EQ(set.toList(), (QList<qint64>{1, 2, 3, 7, 10}));
    EXPECT_TRUE(set.containsIndex(2));
    EXPECT_FALSE(set.containsIndex(4));
    EXPECT_FALSE(set.containsIndex(-1));
    EXPECT_TRUE(set.containsIndexesInRange(Range(1, 3)));
    // Range(1, 4) also needs 4, which is absent, so the whole range is not contained.
    EXPECT_FALSE(set.containsIndexesInRange(Range(1, 4)));
    // An empty range counts as not contained.
    EXPECT_FALSE(set.containsIndexesInRange(Range(2, 0)));
    EXPECT_TRUE(set.containsIndexes(IndexSet{1, 3, 10}));
    EXPECT_FALSE(set.containsIndexes(IndexSet{1, 4}));

    const IndexSet empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.count(), 0);
    // On an empty set both ends report kNotFound rather than 0.
    EXPECT_EQ(empty.firstIndex(), IndexSet::kNotFound);
    EXPECT_EQ(empty.lastIndex(), IndexSet::kNotFound);
    EXPECT_EQ(empty.begin(), empty.end());

    // fromRange(3, 2) means location 3 with length 2, so the set is {3, 4}.
    EXPECT_EQ(IndexSet::fromRange(3, 2), (IndexSet{3, 4}));
    EXPECT_NE(IndexSet::fromRange(3, 2), (IndexSet{3, 5}));
}

TEST(IndexSet, Shift)
{
    struct Case
    {
        const char *name;
        IndexSet start;
        qint64 at;
        qint64 delta;
        IndexSet expected;
    };
    // Indexes at or above "at" move by delta. With a negative delta, indexes in [at + delta, at)
    // are dropped, and any index moved below zero is dropped. For example, {1,3,4,6,9} shifted at
    // 5 by -2 drops 3 and 4 and moves 6 to 4 and 9 to 7.
    const Case cases[] = {
        {"up from inside a range", IndexSet::fromRange(0, 5), 2, 3, IndexSet{0, 1, 5, 6, 7}},
        {"up leaves lower indexes", IndexSet{1, 8}, 5, 10, IndexSet{1, 18}},
        {"down drops the covered indexes", IndexSet{1, 3, 4, 6, 9}, 5, -2, IndexSet{1, 4, 7}},
        {"down below zero drops those", IndexSet{0, 1, 5, 6}, 5, -6, IndexSet{0}},
        {"nothing at or above", IndexSet{1, 2}, 5, 3, IndexSet{1, 2}},
        {"zero delta", IndexSet{1, 2}, 0, 0, IndexSet{1, 2}},
    };
    for (const Case &c : cases) {
        IndexSet set = c.start;
        set.shiftIndexesStartingAtIndex(c.at, c.delta);
        // Comparing toList() checks the indexes only, however the expected set was built.
        EXPECT_EQ(set.toList(), c.expected.toList()) << c.name;
    }
}

// Random edits checked against a plain set of indexes.
TEST(IndexSet, AgreesWithAPlainSetUnderRandomEdits)
{
    // A fixed seed replays the same 3000 edits on every run, so the step named in a failure can be
    // reproduced; locations fall in 0..59 and lengths in 0..5.
    QRandomGenerator random = TestSupport::seededRandom(99);
    IndexSet set;
    std::set<qint64> model;
    for (int step = 0; step < 3000; ++step) {
        const qint64 location = random.bounded(0, 60);
        const qint64 length = random.bounded(0, 6);
        switch (random.bounded(5)) {
        case 0:
            set.addIndex(location);
            model.insert(location);
            break;
        case 1:
            set.addIndexesInRange(Range(location, length));
            for (qint64 i = location; i < location + length; ++i)
                model.insert(i);
            break;
        case 2:
            set.removeIndex(location);
            model.erase(location);
            break;
        case 3:
            set.removeIndexesInRange(Range(location, length));
            for (qint64 i = location; i < location + length; ++i)
                model.erase(i);
            break;
        default: {
            // Upper bounds are exclusive, so delta ranges over -4..4.
            const qint64 delta = random.bounded(-4, 5);
            set.shiftIndexesStartingAtIndex(location, delta);
            std::set<qint64> shifted;
            for (qint64 i : model) {
                if (i < location) {
                    // This mirrors the drop rule of the shift: with location 10 and delta -3, the
                    // indexes 7, 8 and 9 vanish.
                    if (delta < 0 && i >= location + delta)
                        continue;
                    shifted.insert(i);
                } else if (i + delta >= 0) {
                    shifted.insert(i + delta);
                }
            }
            model = shifted;
            break;
        }
        }
        // ASSERT stops at the first step where the set and the model disagree.
        ASSERT_EQ(indexesOf(set), model) << "step " << step;
        ASSERT_EQ(set.count(), qint64(model.size()));
        // Ranges stay sorted, disjoint and never adjacent.
        for (qsizetype i = 1; i < set.ranges().size(); ++i)
            ASSERT_GT(set.ranges().at(i).location, set.ranges().at(i - 1).end()) << "step " << step;
    }
}
