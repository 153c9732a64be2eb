// Renders one random picture, without pauses, into a PNG through a smooth palette, and
// prints the PNG's path. A quick way to look at what the pattern engine makes.
//
//   whirlpane-picture [FILE.png] [--seed N]

#include "Functions.h"
#include "Settings.h"

#include <platform/PngFile.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const int kWidth = 640;
const int kHeight = 480;

int Usage()
{
    std::fprintf(stderr, "usage: whirlpane-picture [FILE.png] [--seed N]\n");
    return 2;
}

// A cyclic rainbow over each palette half, so that the wrap of the quantised sum from 127
// back to 0 shows no seam.
void MakeSmoothPalette(platform::PaletteEntry palette[256])
{
    const double kTwoPi = 6.283185307179586;
    for (int i = 0; i < 256; i++) {
        double t = (i % 128) / 128.0;
        auto channel = [&](double shift) {
            return static_cast<uint8>(std::lround(127.5 + 127.5 * std::cos(kTwoPi * (t + shift))));
        };
        palette[i] = { channel(0.0), channel(1.0 / 3), channel(2.0 / 3) };
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string path = "whirlpane-picture.png";
    unsigned seed = static_cast<unsigned>(std::time(nullptr));
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            // The whole text, digits only: strtoul alone would take "-1" or " 7", and
            // silently cut a number past 32 bits.
            const char* text = argv[++i];
            errno = 0;
            char* end = nullptr;
            unsigned long long value = std::strtoull(text, &end, 10);
            if (!std::isdigit(static_cast<unsigned char>(text[0])) || *end != '\0' || errno != 0
                || value > 4294967295ULL) {
                std::fprintf(stderr, "whirlpane-picture: --seed needs a whole number from 0 to 4294967295\n");
                return Usage();
            }
            seed = static_cast<unsigned>(value);
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            path = argv[i];
        }
    }

    // No pauses between rings.
    Settings fast = defaults;
    fast.drawing_speed = 11;
    put_settings_in_force(&fast);

    std::srand(seed);
    std::vector<uint8> frame(kWidth * kHeight, 128);
    bool running = true;
    Function function(&running, frame.data(), kWidth, kHeight, 0);
    // A centre in the middle half of the picture, drawn before the composition.
    double x = rand() * (1.0 / 2147483648.0) * 319 + 160;
    double y = rand() * (1.0 / 2147483648.0) * 239 + 120;
    function.Init();
    function.Draw(static_cast<float>(x), static_cast<float>(y));

    platform::PaletteEntry palette[256];
    MakeSmoothPalette(palette);
    std::string error;
    if (!platform::WriteIndexedPng(path, frame.data(), kWidth, kHeight, kWidth, palette, &error)) {
        std::fprintf(stderr, "whirlpane-picture: %s\n", error.c_str());
        return 1;
    }
    // The picture is written either way; a name that cannot be told still fails the run.
    if (std::printf("%s\n", path.c_str()) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "whirlpane-picture: standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
