/*
 * Reads back what a window or output shows, from X, Wayland or an SDL surface, into one form: rows
 * from the top, 16 bits a channel, so that pictures of different depths can be compared. Each X
 * function opens a connection of its own and closes it before returning. The readers return false
 * with a reason in the error text, while the colormap check returns its complaint, empty when all
 * is well.
 */
#include "ShownPixels.h"

#include "XServer.h"

#include <bit>
#include <cstdio>
#include <sstream>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display_test {

// Scales the channel under the mask to 0..65535, rounding to nearest. For mask 0xF800 the shift is
// 11 and the top 31, so a channel value of 16 gives (16 * 65535 + 15) / 31 = 33825, and 31 gives
// 65535.
uint16 Channel(uint32 pixel, uint32 mask)
{
    // An empty mask has no lowest bit to shift to, and its top would be a division by zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    // In 64 bits, because a wide channel times 65535 does not fit in 32.
    const uint64 top = mask >> shift;
    const uint64 value = (pixel & mask) >> shift;
    return static_cast<uint16>((value * 65535 + top / 2) / top);
}

std::string Describe(const Colour& colour)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%04x %04x %04x)", colour.red, colour.green, colour.blue);
    return text;
}

namespace {

// The colours of the colormap installed on the window's screen, cell by cell.
bool InstalledColours(Display* display, Window root, std::vector<Colour>* colours,
    std::string* error)
{
    // The installed map is asked for, not the window's own: it is the one that turns cell numbers
    // into colours on the display.
    int count = 0;
    Colormap* installed = XListInstalledColormaps(display, root, &count);
    if (installed == nullptr || count == 0) {
        if (installed != nullptr)
            XFree(installed);
        *error = "no colormap is installed";
        return false;
    }
    XColor cells[256];
    for (int i = 0; i < 256; i++) {
        // XQueryColors looks up the cell named in each pixel field, so the results come back in
        // cell order and can be indexed by pixel value.
        cells[i].pixel = static_cast<unsigned long>(i);
        cells[i].flags = DoRed | DoGreen | DoBlue;
    }
    XQueryColors(display, installed[0], cells, 256);
    XFree(installed);
    colours->resize(256);
    for (int i = 0; i < 256; i++)
        (*colours)[i] = { cells[i].red, cells[i].green, cells[i].blue };
    return true;
}

// Takes binary PPM with 8 bits a channel only. Empty text fails at the magic word. The width and
// height may already be overwritten when this returns false.
bool ReadPpm(const std::string& ppm, ShownPixels* shown)
{
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> shown->width >> shown->height >> maximum;
    if (magic != "P6" || maximum != 255 || shown->width <= 0 || shown->height <= 0)
        return false;
    // Exactly one whitespace byte ends the header. Skipping more would swallow first pixels whose
    // bytes happen to look like spaces or newlines.
    in.get();
    const size_t count = static_cast<size_t>(shown->width) * shown->height;
    const size_t start = static_cast<size_t>(in.tellg());
    // The header's size is checked against the bytes present before any are read: 640 x 480 needs
    // 921600 after the header.
    if (ppm.size() < start + count * 3)
        return false;
    shown->pixels.resize(count);
    const auto* rgb = reinterpret_cast<const uint8*>(ppm.data() + start);
    for (size_t i = 0; i < count; i++)
        shown->pixels[i] = { Wide(rgb[3 * i]), Wide(rgb[3 * i + 1]), Wide(rgb[3 * i + 2]) };
    return true;
}

} // namespace

bool ReadXWindow(unsigned long window, ShownPixels* shown, std::string* error)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        *error = "cannot open the X display";
        return false;
    }
    bool read = false;
    XWindowAttributes attributes;
    XImage* image = nullptr;
    // Asking for the image of a window that is not viewable is an X error, which by default ends
    // the program, so the state is checked first.
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        *error = "the window is gone";
    } else if (attributes.map_state != IsViewable) {
        *error = "the window is not shown";
    } else {
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            *error = "XGetImage read nothing";
    }
    std::vector<Colour> colormap;
    const Visual* visual = attributes.visual;
    // A PseudoColor pixel is a cell number and needs the colormap; for other visuals the pixel is
    // split by the visual's channel masks.
    const bool cells = image != nullptr && visual->c_class == PseudoColor;
    // The colormap is looked up only for cell pixels, and a failure there leaves its own error
    // text and skips the copying.
    if (image != nullptr
        && (!cells || InstalledColours(display, attributes.root, &colormap, error))) {
        shown->width = attributes.width;
        shown->height = attributes.height;
        shown->pixels.resize(static_cast<size_t>(shown->width) * shown->height);
        for (int y = 0; y < shown->height; y++) {
            for (int x = 0; x < shown->width; x++) {
                const unsigned long pixel = XGetPixel(image, x, y);
                Colour& colour = shown->pixels[static_cast<size_t>(y) * shown->width + x];
                if (cells) {
                    colour = colormap[pixel & 0xFF];
                } else {
                    const auto value = static_cast<uint32>(pixel);
                    colour = { Channel(value, static_cast<uint32>(visual->red_mask)),
                        Channel(value, static_cast<uint32>(visual->green_mask)),
                        Channel(value, static_cast<uint32>(visual->blue_mask)) };
                }
            }
        }
        read = true;
    }
    // Reached on failure too, so the image and the connection are released on every path.
    if (image != nullptr)
        XDestroyImage(image);
    XCloseDisplay(display);
    return read;
}

// Returns 0, which is no colormap's number, when the display or the window cannot be reached.
unsigned long ColormapOf(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    XWindowAttributes attributes;
    const unsigned long colormap
        = XGetWindowAttributes(display, window, &attributes) != 0 ? attributes.colormap : 0;
    XCloseDisplay(display);
    return colormap;
}

// Checks two separate things: that the window's colormap attribute is again the one passed as
// before, and that the first installed colormap is the screen's default. The attribute is compared
// first, so its message wins when both are wrong.
std::string ColormapsGivenBack(unsigned long window, unsigned long before)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return "cannot open the X display";
    std::string wrong;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        wrong = "the window is gone";
    } else {
        const Colormap standard = DefaultColormapOfScreen(attributes.screen);
        int count = 0;
        Colormap* installed = XListInstalledColormaps(display, attributes.root, &count);
        if (attributes.colormap != before)
            wrong = "the window keeps another colormap than its own";
        else if (installed == nullptr || count == 0 || installed[0] != standard)
            wrong = "the default colormap is not installed";
        if (installed != nullptr)
            XFree(installed);
    }
    XCloseDisplay(display);
    return wrong;
}

bool ReadWaylandOutput(const SDL_Rect& area, ShownPixels* shown, std::string* error)
{
    // An area at 0,32 of 640 by 480 becomes "0,32 640x480"; the space inside is why the command
    // puts it in quotes.
    const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " "
        + std::to_string(area.w) + "x" + std::to_string(area.h);
    if (!ReadPpm(RunCommand("grim -g '" + geometry + "' -t ppm -"), shown)) {
        *error = "grim took no picture of " + geometry;
        return false;
    }
    return true;
}

bool ReadWindowSurface(SDL_Window* window, ShownPixels* shown, std::string* error)
{
    // The surface belongs to the window and is not freed here. It is SDL's copy in memory, so this
    // tells what was drawn into it, not what the display shows.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        *error = "the window has no surface of 32-bit pixels";
        return false;
    }
    shown->width = surface->w;
    shown->height = surface->h;
    shown->pixels.resize(static_cast<size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; y++) {
        // Rows are found by the pitch, in bytes, because a row may be padded beyond its width.
        // Reading it as uint32 relies on the check for 4-byte pixels above.
        const auto* row = reinterpret_cast<const uint32*>(
            static_cast<const uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; x++) {
            uint8 red, green, blue;
            SDL_GetRGB(row[x], surface->format, &red, &green, &blue);
            shown->pixels[static_cast<size_t>(y) * surface->w + x] = { Wide(red), Wide(green),
                Wide(blue) };
        }
    }
    return true;
}

} // namespace display_test
