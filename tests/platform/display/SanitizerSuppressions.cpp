// Reports of the sanitizers that are not about our code. Empty until one is needed.
extern "C" const char* __tsan_default_suppressions()
{
    return "";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "";
}
