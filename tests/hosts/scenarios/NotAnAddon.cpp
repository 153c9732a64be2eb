// A shared object with only one of the add-on's entry points.
extern "C" void module_start_saving(void*)
{
}
