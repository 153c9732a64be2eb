#include "BlanketBlock.h"

#include <cstdlib>

namespace {

const char* const kKeys[3] = { "CycleSpeed", "DrawingGap", "DrawingSpeed" };

} // namespace

BlanketBlock* MakeBlanketBlock(const BMessage& archive)
{
    int32 values[3] = { 5, 5, 5 };
    for (int i = 0; i < 3; i++)
        archive.FindInt32(kKeys[i], &values[i]);
    auto* block = static_cast<BlanketBlock*>(std::malloc(sizeof(BlanketBlock)));
    if (block != nullptr)
        *block = { values[0], values[1], values[2] };
    return block;
}

void TakeBackBlanketBlock(const Addon& addon, BlanketBlock* given, BMessage* archive)
{
    void* kept = nullptr;
    int32 size = 0;
    addon.cleanup(&kept, &size);
    if (kept != nullptr && size == static_cast<int32>(sizeof(BlanketBlock))) {
        const auto* record = static_cast<const BlanketBlock*>(kept);
        archive->MakeEmpty();
        archive->AddInt32(kKeys[0], record->cycle_speed);
        archive->AddInt32(kKeys[1], record->drawing_gap);
        archive->AddInt32(kKeys[2], record->drawing_speed);
    }
    if (kept != given)
        std::free(kept);
    std::free(given);
}
