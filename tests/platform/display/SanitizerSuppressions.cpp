// What the sanitizers report about the libraries beneath SDL rather than about our code.

// Mesa's driver, loaded by SDL once to find out whether OpenGL runs on a GPU, is unloaded
// again with a few small allocations of its own still made; and libdbus, which SDL connects
// to when its video starts, keeps buffers that only dbus_shutdown() would free (a call that
// no library sharing the process may make). Matching them by library needs whole stacks:
// the libraries keep no frame pointers for the fast unwinder to follow.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\n"
           "leak:libdbus-1.so\n";
}

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

// SDL shares one description of each pixel format among all the surfaces and textures of
// that format, on whatever thread they are made, and guards that list with a spin lock of its
// own. SDL is not built for ThreadSanitizer, which therefore sees neither the lock nor the
// hand-over: text drawn into a view on the host's thread reads the description of the format
// that the UI thread's window texture created first. Reports with SDL's code on either side
// are left out: what SDL does inside is beyond ThreadSanitizer's sight anyway.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libSDL2-2.0.so\n";
}
