/*
 * Writes an endlessly looping GIF through giflib into a staged file, which takes its final name
 * once the GIF is complete. Open writes the header and the loop extension, AddFrame appends a
 * picture with its own colours, and Finish or Abandon ends the work. giflib and the staged file
 * hold separate descriptors for the same open file, so giflib can close its own before the file is
 * committed. When AddFrame fails, the file stays open and the caller must abandon it.
 */
#include "GifWriter.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

GifWriter::~GifWriter()
{
    Abandon();
}

bool GifWriter::Failed(const char* what, int gifError, std::string* error)
{
    // giflib writes through stdio: a full disk or a broken file shows up in errno, which says
    // more than giflib's own code.
    int systemError = errno;
    *error = std::string(what) + " " + path_ + ": "
        + (systemError != 0 ? std::strerror(systemError) : GifErrorString(gifError));
    return false;
}

bool GifWriter::Open(const std::string& path, int width, int height, std::string* error)
{
    path_ = path;
    width_ = width;
    height_ = height;
    if (!file_.Create(path, error))
        return false;

    // giflib closes the descriptor it is given; the staged file keeps its own until Finish.
    errno = 0;
    // A duplicate shares the file offset and contents with the original, so what giflib writes
    // lands in the staged file.
    int fd = fcntl(file_.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        Failed("cannot create", E_GIF_ERR_OPEN_FAILED, error);
        file_.Discard();
        return false;
    }
    int gifError = 0;
    gif_ = EGifOpenFileHandle(fd, &gifError);
    if (gif_ == nullptr) {
        ::close(fd);
        Failed("cannot create", gifError, error);
        file_.Discard();
        return false;
    }
    GifColorType black[256] = {};
    colors_ = GifMakeMapObject(256, black);
    if (colors_ == nullptr) {
        // Abandon restores errno, so Failed still finds ENOMEM after the cleanup.
        errno = ENOMEM;
        Abandon();
        return Failed("cannot create", E_GIF_ERR_NOT_ENOUGH_MEM, error);
    }

    // GIF89a, for the frame delays and the loop; no global colour table, every frame brings
    // its own.
    EGifSetGifVersion(gif_, true);
    errno = 0;
    // The block is 11 bytes, without the string's closing zero. In the next one, 1 is the
    // sub-block's id and the two zeros are a 16-bit repeat count, where 0 means without end.
    static const char kApplication[] = "NETSCAPE2.0";
    static const unsigned char kLoopForever[3] = { 1, 0, 0 };
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR
        || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
        || EGifPutExtensionBlock(gif_, 11, kApplication) == GIF_ERROR
        || EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_ERROR
        || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        int failure = gif_->Error;
        Failed("cannot write", failure, error);
        Abandon();
        return false;
    }
    return true;
}

bool GifWriter::AddFrame(uint8* indices, const rgb_color palette[256], int delayCentiseconds,
    std::string* error)
{
    GraphicsControlBlock control;
    // Each frame covers the whole picture, so the one before can stay in place beneath it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t extensionLength = EGifGCBToExtension(&control, extension);

    // The map allocated in Open is refilled for each frame and written as that frame's local
    // table.
    for (int i = 0; i < 256; i++)
        colors_->Colors[i] = { palette[i].red, palette[i].green, palette[i].blue };

    // Failed prefers errno to giflib's code, so one left over from earlier calls must not be taken
    // for this write's.
    errno = 0;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionLength),
            extension) == GIF_ERROR
        || EGifPutImageDesc(gif_, 0, 0, width_, height_, false, colors_) == GIF_ERROR)
        return Failed("cannot write", gif_->Error, error);
    for (int y = 0; y < height_; y++) {
        if (EGifPutLine(gif_, indices + static_cast<size_t>(y) * width_, width_) == GIF_ERROR)
            return Failed("cannot write", gif_->Error, error);
    }
    return true;
}

bool GifWriter::Finish(std::string* error)
{
    if (gif_ == nullptr) {
        *error = "cannot write " + path_ + ": the file is not open";
        return false;
    }
    int gifError = 0;
    errno = 0;
    // Closing writes the trailer and flushes stdio's buffer, so it must come before Commit; a full
    // disk may show up only here.
    bool closed = EGifCloseFile(gif_, &gifError) != GIF_ERROR;
    // EGifCloseFile has released the handle, even on failure; clearing it keeps Abandon and the
    // destructor from closing it twice.
    gif_ = nullptr;
    GifFreeMapObject(colors_);
    colors_ = nullptr;
    if (!closed) {
        Failed("cannot write", gifError, error);
        file_.Discard();
        return false;
    }
    return file_.Commit(error);
}

void GifWriter::Abandon()
{
    // The cleanup calls may change errno, which a caller may still want to report.
    int savedErrno = errno;
    if (gif_ != nullptr) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
        GifFreeMapObject(colors_);
        colors_ = nullptr;
    }
    file_.Discard();
    errno = savedErrno;
}

} // namespace platform
