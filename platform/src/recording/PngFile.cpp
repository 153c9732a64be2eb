#include <platform/PngFile.h>

#include <png.h>

#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct PngFailure {
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // libpng only says "Write Error"; errno tells a full disk from the rest.
    failure->message = errno != 0 ? std::strerror(errno) : message;
    png_longjmp(png, 1);
}

// Removes what was written of a failed file, unless the path names something other than a
// regular file, such as a device.
void RemoveFailedFile(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        std::remove(path.c_str());
}

void OnPngWarning(png_structp, png_const_charp)
{
}

} // namespace

bool WriteIndexedPng(const std::string& path, const uint8* pixels, int width, int height,
    int stride, const PaletteEntry palette[256], std::string* error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }

    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError,
        OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        *error = "out of memory while writing " + path;
        return false;
    }

    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        RemoveFailedFile(path);
        *error = "cannot write " + path + ": " + failure.message;
        return false;
    }

    errno = 0;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = { palette[i].red, palette[i].green, palette[i].blue };
    png_set_PLTE(png, info, colors, 256);
    png_write_info(png, info);
    for (int row = 0; row < height; row++)
        png_write_row(png, pixels + static_cast<size_t>(row) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    bool closed = std::fclose(file) == 0;
    if (!closed) {
        int systemError = errno;
        RemoveFailedFile(path);
        errno = systemError;
        *error = "cannot write " + path + ": " + std::strerror(errno);
    }
    return closed;
}

} // namespace platform
