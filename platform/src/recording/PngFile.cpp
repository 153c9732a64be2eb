/*
 * Writes an 8-bit indexed picture as a PNG through libpng, into a staged file that is committed
 * once the picture is whole. A stdio stream on a duplicate descriptor carries the bytes, and is
 * closed before the commit. libpng reports errors by a long jump back into WriteIndexedPngInto,
 * which then frees what it holds and discards the file.
 */
#include <platform/PngFile.h>

#include "PngWriting.h"

#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct PngFailure {
    std::string message;
};

// libpng requires that this handler does not return. It leaves the text in the PngFailure given at
// creation, then jumps to the setjmp below.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // libpng only says "Write Error"; errno tells a full disk from the rest.
    failure->message = errno != 0 ? std::strerror(errno) : message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

} // namespace

bool WriteIndexedPng(const std::string& path, const uint8* pixels, int width, int height,
    int stride, const PaletteEntry palette[256], std::string* error)
{
    StagedFile file;
    if (!file.Create(path, error))
        return false;
    return WriteIndexedPngInto(file, path, pixels, width, height, stride, palette, error);
}

bool WriteIndexedPngInto(StagedFile& file, const std::string& path, const uint8* pixels,
    int width, int height, int stride, const PaletteEntry palette[256], std::string* error)
{
    // The stream closes the descriptor it is given; the staged file keeps its own.
    errno = 0;
    int fd = fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        // Saved first, since close may overwrite errno.
        int failure = errno;
        if (fd >= 0)
            ::close(fd);
        file.Discard();
        *error = "cannot write " + path + ": " + std::strerror(failure);
        return false;
    }

    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError,
        OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(stream);
        file.Discard();
        *error = "out of memory while writing " + path;
        return false;
    }

    // Returns 0 at first, and a second time with 1 when a libpng call below fails. The stream and
    // both structs are set before it and not reassigned until the cleanup, so their values still
    // hold after the jump.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(stream);
        file.Discard();
        *error = "cannot write " + path + ": " + failure.message;
        return false;
    }

    // An error without a system cause, such as a width of 0, then gets libpng's own text instead
    // of a stale errno.
    errno = 0;
    png_init_io(png, stream);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = { palette[i].red, palette[i].green, palette[i].blue };
    png_set_PLTE(png, info, colors, 256);
    png_write_info(png, info);
    // Rows start `stride` bytes apart: with a stride of 4 and a width of 3, row 2 starts at byte 8
    // and the fourth byte of each row is skipped.
    for (int row = 0; row < height; row++)
        png_write_row(png, pixels + static_cast<size_t>(row) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    // The last buffered bytes are written here, so a full disk may first show up now, after libpng
    // has finished without an error.
    if (std::fclose(stream) != 0) {
        int systemError = errno;
        file.Discard();
        *error = "cannot write " + path + ": " + std::strerror(systemError);
        return false;
    }
    return file.Commit(error);
}

} // namespace platform
