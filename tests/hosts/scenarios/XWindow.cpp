// A window of someone else's for the saver to draw into, as XScreenSaver's preview gives one:
// it prints its id, then obeys lines on standard input ("resize W H", "move X Y", "reparent"
// into a new window of its own, "destroy", "move-and-destroy X Y" in one go, as XScreenSaver
// does on deactivating, "raise", "unmap", "map", "grab-keyboard" as an open menu holds it,
// "quit").
//   x-window [WIDTH HEIGHT [DEPTH]]: DEPTH asks for a TrueColor visual of that depth instead
//   of the screen's own (32: one with alpha, beside a screen of 24 or 30 bits).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x-window: no display\n");
        return 1;
    }
    int width = argc > 2 ? std::stoi(argv[1]) : 400;
    int height = argc > 2 ? std::stoi(argv[2]) : 300;
    Window window;
    if (argc > 3) {
        XVisualInfo visual;
        if (!XMatchVisualInfo(display, DefaultScreen(display), std::stoi(argv[3]), TrueColor,
                &visual)) {
            std::fprintf(stderr, "x-window: no TrueColor visual of depth %s\n", argv[3]);
            return 1;
        }
        XSetWindowAttributes attributes {};
        attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual.visual,
            AllocNone);
        attributes.border_pixel = 0;
        attributes.background_pixel = visual.red_mask | visual.green_mask | visual.blue_mask;
        window = XCreateWindow(display, DefaultRootWindow(display), 100, 100, width, height, 0,
            visual.depth, InputOutput, visual.visual, CWColormap | CWBorderPixel | CWBackPixel,
            &attributes);
    } else {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, width,
            height, 0, WhitePixel(display, DefaultScreen(display)),
            WhitePixel(display, DefaultScreen(display)));
    }
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "resize") {
            words >> width >> height;
            XResizeWindow(display, window, width, height);
        } else if (command == "move" || command == "move-and-destroy") {
            int x = 0;
            int y = 0;
            words >> x >> y;
            XMoveWindow(display, window, x, y);
            if (command == "move-and-destroy")
                XDestroyWindow(display, window);
        } else if (command == "reparent") {
            Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                width + 40, height + 40, 0, BlackPixel(display, DefaultScreen(display)),
                BlackPixel(display, DefaultScreen(display)));
            XMapWindow(display, parent);
            XReparentWindow(display, window, parent, 20, 20);
        } else if (command == "raise") {
            XRaiseWindow(display, window);
        } else if (command == "unmap") {
            XUnmapWindow(display, window);
        } else if (command == "map") {
            XMapWindow(display, window);
        } else if (command == "grab-keyboard") {
            int status = XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync,
                CurrentTime);
            if (status != GrabSuccess) {
                std::printf("grab failed: %d\n", status);
                std::fflush(stdout);
                continue;
            }
        } else if (command == "destroy") {
            XDestroyWindow(display, window);
        } else if (command == "quit") {
            break;
        }
        XSync(display, False);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
