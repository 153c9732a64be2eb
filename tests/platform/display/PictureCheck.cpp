/*
 * Compares screenshots with the test picture by probing a few telling pixels rather than all of
 * them. AwaitPicture takes shots until one has the right size and Mismatch finds nothing wrong,
 * and otherwise hands back the last complaint as text for the test's message. ShowPicture puts up
 * the picture that these checks expect, so both must be given the same palette. VideoInUse asks
 * SDL on the UI thread.
 */
#include "PictureCheck.h"

#include <platform/EventLoop.h>

#include <SDL.h>

#include <sstream>
#include <vector>

namespace display_test {

std::string Describe(rgb_color color)
{
    std::ostringstream out;
    // The casts make the stream print numbers; a uint8 would come out as a character.
    out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ")";
    return out.str();
}

std::string Mismatch(const Image& shot, const Layout& layout, const Palette& palette)
{
    // Gives "" for a match. Alpha is not compared.
    auto expect = [&](int x, int y, rgb_color wanted) -> std::string {
        rgb_color seen = shot.At(x, y);
        if (seen.red == wanted.red && seen.green == wanted.green && seen.blue == wanted.blue)
            return "";
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") " + Describe(seen)
            + " instead of " + Describe(wanted);
    };
    // Frame buffer pixels, corners and edges of the regions included; with nearest scaling a
    // picture pixel covers scale x scale screen pixels.
    const struct {
        int x;
        int y;
        int index;
    } probes[] = { { 0, 0, 3 }, { 63, 47, 3 }, { 64, 47, 1 }, { 100, 200, 1 }, { 319, 240, 1 },
        { 320, 240, 2 }, { 639, 0, 2 }, { 0, 479, 1 }, { 639, 479, 2 } };
    for (const auto& probe : probes) {
        // The first and last screen pixel of the block that one picture pixel covers. At scale 2
        // and layout.x 80, picture column 63 covers 206 and 207; at scale 1 both probes are the
        // same pixel.
        for (int corner : { 0, layout.scale - 1 }) {
            std::string wrong = expect(layout.x + probe.x * layout.scale + corner,
                layout.y + probe.y * layout.scale + corner, palette.entries[probe.index]);
            if (!wrong.empty())
                return wrong;
        }
    }
    // The first column past the picture, as bottom is the first row past it, so a picture one
    // pixel too large shows up there.
    int right = layout.x + 640 * layout.scale;
    int bottom = layout.y + 480 * layout.scale;
    int middleX = layout.x + 320 * layout.scale;
    int middleY = layout.y + 240 * layout.scale;
    std::vector<std::pair<int, int>> outside;
    // Bars are probed at the screen's corners and right beside the picture. A picture that starts
    // at 0, 0 has no bars to probe.
    if (layout.x > 0)
        outside.insert(outside.end(), { { 0, 0 }, { layout.x - 1, middleY }, { right, middleY },
                                          { shot.width - 1, shot.height - 1 } });
    if (layout.y > 0)
        outside.insert(outside.end(), { { 0, 0 }, { middleX, layout.y - 1 }, { middleX, bottom },
                                          { shot.width - 1, shot.height - 1 } });
    for (auto [x, y] : outside) {
        std::string wrong = expect(x, y, kBlack);
        if (!wrong.empty())
            return "bar " + wrong;
    }
    return "";
}

std::string AwaitPicture(const std::string& window, int width, int height, const Layout& layout,
    const Palette& palette)
{
    // Set again on each failed try, so what is returned describes the latest shot and not the
    // first.
    std::string problem = "no screenshot";
    Eventually([&] {
        Image shot;
        if (!Capture(window, &shot)) {
            problem = "no screenshot";
            return false;
        }
        if (shot.width != width || shot.height != height) {
            problem = "a shot of " + std::to_string(shot.width) + " x "
                + std::to_string(shot.height);
            return false;
        }
        problem = Mismatch(shot, layout, palette);
        return problem.empty();
    });
    return problem;
}

bool VideoInUse()
{
    bool inUse = true;
    // The answer is read right after this call, which relies on the lambda having run by the time
    // it returns.
    platform::RunOnUIThread([&] { inUse = SDL_WasInit(SDL_INIT_VIDEO) != 0; });
    return inUse;
}

void ShowPicture(Screen& screen, const Palette& palette)
{
    // Drawn and coloured before Show, so that the first frame on the screen can already be the
    // finished picture.
    DrawQuarters(screen.FrameBuffer());
    screen->SetColorList(const_cast<rgb_color*>(palette.entries), 0, 255);
    screen->Show();
}

} // namespace display_test
