/*
 * Checks that BList keeps pointers in order while it grows, inserts, removes and is copied, and
 * that out-of-range indices are refused without changing it.
 */
#include <List.h>

#include <gtest/gtest.h>

namespace {

// Only the addresses serve, as distinct items; the values are never read.
int values[30];

TEST(ListTest, KeepsOrderAcrossGrowthAndRemoval)
{
    BList list(10);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.ItemAt(0), nullptr);
    for (int i = 0; i < 25; i++)
        ASSERT_TRUE(list.AddItem(&values[i]));
    EXPECT_EQ(list.CountItems(), 25);
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(list.ItemAt(i), &values[i]);
    EXPECT_EQ(list.ItemAt(25), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);

    // Removing an index closes the gap; removing past the end changes nothing.
    EXPECT_EQ(list.RemoveItem(static_cast<int32>(3)), &values[3]);
    EXPECT_EQ(list.ItemAt(3), &values[4]);
    EXPECT_EQ(list.CountItems(), 24);
    EXPECT_EQ(list.RemoveItem(static_cast<int32>(24)), nullptr);
    EXPECT_EQ(list.CountItems(), 24);

    // The owner's idiom: take item 0 until none is left.
    int taken = 0;
    while (list.ItemAt(0) != nullptr) {
        // The cast picks removal by index, since a literal 0 could also convert to a null pointer
        // for the void* overload.
        list.RemoveItem(static_cast<int32>(0));
        taken++;
    }
    EXPECT_EQ(taken, 24);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ListTest, InsertsAndFindsItems)
{
    BList list(2);
    EXPECT_TRUE(list.AddItem(&values[1]));
    EXPECT_TRUE(list.AddItem(&values[0], 0));
    EXPECT_TRUE(list.AddItem(&values[2], 2));
    // Three items are held, so 3 would append, but 4 would leave a gap.
    EXPECT_FALSE(list.AddItem(&values[3], 4));
    EXPECT_FALSE(list.AddItem(&values[3], -1));
    EXPECT_EQ(list.IndexOf(&values[2]), 2);
    EXPECT_EQ(list.IndexOf(&values[3]), -1);
    EXPECT_TRUE(list.RemoveItem(static_cast<void*>(&values[0])));
    EXPECT_FALSE(list.HasItem(&values[0]));
    EXPECT_EQ(list.ItemAt(0), &values[1]);

    // The copy must keep its own two entries, values[1] and values[2], once the source is emptied.
    BList copy(list);
    list.MakeEmpty();
    EXPECT_EQ(copy.CountItems(), 2);
    EXPECT_EQ(copy.ItemAt(1), &values[2]);
}

} // namespace
