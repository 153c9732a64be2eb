#include <ScreenSaver.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 + its offset in
// the virtual table: the table's order can be read back from the class itself.
template<typename Member>
std::ptrdiff_t SlotOf(Member member)
{
    std::ptrdiff_t slot;
    static_assert(sizeof(Member) >= sizeof slot);
    std::memcpy(&slot, &member, sizeof slot);
    return (slot - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(ScreenSaverTest, VirtualTableKeepsTheHostsOrder)
{
    // Slots 0 and 1 are the two destructor entries.
    const std::vector<std::ptrdiff_t> slots = {
        SlotOf(&BScreenSaver::InitCheck),
        SlotOf(&BScreenSaver::StartSaver),
        SlotOf(&BScreenSaver::StopSaver),
        SlotOf(&BScreenSaver::Draw),
        SlotOf(&BScreenSaver::DirectConnected),
        SlotOf(&BScreenSaver::DirectDraw),
        SlotOf(&BScreenSaver::StartConfig),
        SlotOf(&BScreenSaver::StopConfig),
        SlotOf(&BScreenSaver::SupplyInfo),
        SlotOf(&BScreenSaver::ModulesChanged),
        SlotOf(&BScreenSaver::SaveState),
    };
    for (size_t i = 0; i < slots.size(); i++)
        EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(i + 2)) << "entry " << i;
}

TEST(ScreenSaverTest, BaseAnswers)
{
    BScreenSaver saver(nullptr, 0);
    EXPECT_EQ(saver.InitCheck(), B_OK);
    EXPECT_EQ(saver.StartSaver(nullptr, false), B_OK);
    saver.SetTickSize(1000);
    EXPECT_EQ(saver.TickSize(), 1000);
}

} // namespace
