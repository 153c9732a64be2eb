// The settings as the Blanket host keeps them: the module's 12-byte block, made from the
// host's archive and taken back into it.
#pragma once

#include "Addon.h"

#include <Message.h>

#include <string>

struct BlanketBlock {
    int32 cycle_speed;
    int32 drawing_gap;
    int32 drawing_speed;
};

// A block from the general allocator with the archive's values (kDefaultSetting for a
// missing one), to hand to module_initialize; null when memory runs out.
BlanketBlock* MakeBlanketBlock(const BMessage& archive);

// Takes the record in force back with module_cleanup into the archive, then frees the block
// the host gave and the record the module handed over, if that was another one. False, the
// archive as it was, with what was wrong when the module hands back no record or one of
// another size.
bool TakeBackBlanketBlock(const Addon& addon, BlanketBlock* given, BMessage* archive,
    std::string* error);
