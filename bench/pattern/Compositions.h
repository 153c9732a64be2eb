// The pictures the pattern benchmark renders: one per value field alone, one per transform
// over a plain Waves field, and whole random compositions as the drawing thread makes them.
// The benchmark and the math recorder both build them from this table, each against its
// own build of the engine, so both must render exactly the same calls.
#pragma once

#include "Functions.h"

#include <string>
#include <vector>

namespace pattern_bench {

const int kWidth = 640;
const int kHeight = 480;
const int kPixels = kWidth * kHeight;

struct Composition {
    std::string name;
    // Random compositions come from Init after srand(seed); the others are built by hand.
    bool random;
    unsigned seed;
    // A fixed composition calls no C-library function of its own (Waves alone): its floor
    // is just the renderer's quantisation.
    bool noLibraryCalls;
};

const std::vector<Composition>& Compositions();
const Composition* FindComposition(const std::string& name);

struct Centre {
    float x;
    float y;
};

// Gives the Function the composition and returns the centre to draw it around.
Centre Compose(const Composition& composition, Function& function);

// Renders without pauses between rings, for the rest of the process.
void DrawWithoutPauses();

// FNV-1a over the picture, to check that two builds rendered the same bytes.
uint64 PictureHash(const uint8* bits);

} // namespace pattern_bench
