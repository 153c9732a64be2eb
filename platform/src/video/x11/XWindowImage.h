// An image in an X window's own pixel format that the client fills and the X server copies
// into the window: in memory shared with the server (MIT-SHM) where the server offers it,
// otherwise sent with each XPutImage. For the visuals SDL cannot draw into. UI thread only,
// on the connection that owns the window.
#pragma once

#include <string>

struct _XDisplay;
struct _XImage;
struct _XGC;

namespace platform {

class XWindowImage {
public:
    // An image of width x height pixels of the window's visual and depth. Valid() tells
    // whether it could be made, and `error` why not.
    XWindowImage(_XDisplay* display, unsigned long window, void* visual, int depth, int width,
        int height, std::string* error);
    ~XWindowImage();
    XWindowImage(const XWindowImage&) = delete;
    XWindowImage& operator=(const XWindowImage&) = delete;

    bool Valid() const { return image_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const;
    int BytesPerLine() const;
    unsigned char* Pixels();

    // Copies the image's part x, y, w, h into the window at the same place, and waits until
    // the server has read it (the next fill could otherwise change it under the copy). An
    // error (the window has gone) reaches the connection's error handler.
    void Put(int x, int y, int w, int h);

    // Fills rectangles of the window itself (the server draws them) with `pixel`.
    void Fill(unsigned long pixel, const int (*rects)[4], int count);
    // Fills all of the window but those rectangles.
    void FillAround(unsigned long pixel, const int (*rects)[4], int count);

private:
    _XDisplay* const display_;
    const unsigned long window_;
    const int width_;
    const int height_;
    _XImage* image_ = nullptr;
    _XGC* gc_ = nullptr;
    struct Shared;
    Shared* shared_ = nullptr; // the memory shared with the server, when it is
    bool Share(void* visual, int depth);
};

} // namespace platform
