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
