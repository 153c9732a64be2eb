#include "FrameConversion.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace platform {

void BuildPixelTable(const rgb_color palette[256], const SDL_PixelFormat* format,
    uint32 table[256])
{
    for (int i = 0; i < 256; i++)
        table[i] = SDL_MapRGB(format, palette[i].red, palette[i].green, palette[i].blue);
}

void ConvertFrame(const uint8* indices, int width, int height, const uint32 table[256],
    void* pixels, int pitch)
{
    for (int y = 0; y < height; y++) {
        const uint8* in = indices + static_cast<size_t>(y) * width;
        uint32* out = reinterpret_cast<uint32*>(static_cast<uint8*>(pixels)
            + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < width; x++)
            out[x] = table[in[x]];
    }
}

bool UploadFrame(SDL_Texture* texture, const uint8* indices, int width, int height,
    const uint32 table[256])
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return false;
    ConvertFrame(indices, width, height, table, pixels, pitch);
    SDL_UnlockTexture(texture);
    return true;
}

SDL_Rect FitPicture(int width, int height, int outWidth, int outHeight)
{
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return SDL_Rect { 0, 0, 0, 0 };
    int64 fitWidth = outWidth;
    int64 fitHeight = outHeight;
    if (int64(outWidth) * height > int64(outHeight) * width)
        fitWidth = int64(outHeight) * width / height;
    else
        fitHeight = int64(outWidth) * height / width;
    return SDL_Rect { static_cast<int>((outWidth - fitWidth) / 2),
        static_cast<int>((outHeight - fitHeight) / 2), static_cast<int>(fitWidth),
        static_cast<int>(fitHeight) };
}

bool IsSoftwareRasterizer(const char* glRenderer)
{
    if (glRenderer == nullptr)
        return false;
    std::string name(glRenderer);
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "software rasterizer" }) {
        if (name.find(software) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace platform
