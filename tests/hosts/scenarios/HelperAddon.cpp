// An add-on that starts a helper program while its screen saver lives, as a library it used
// might (by fork and exec), and opens no screen. The helper, `sleep`, shows in /proc what
// signal state the host handed it.
#include <ScreenSaver.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Saver : public BScreenSaver {
public:
    Saver(BMessage* archive, image_id image)
        : BScreenSaver(archive, image)
    {
        helper_ = fork();
        if (helper_ == 0) {
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~Saver() override
    {
        if (helper_ > 0) {
            kill(helper_, SIGKILL);
            waitpid(helper_, nullptr, 0);
        }
    }

private:
    pid_t helper_ = -1;
};

} // namespace

extern "C" {

void module_initialize(void*, int32) { }
void module_cleanup(void** settings, int32* size)
{
    *settings = nullptr;
    *size = 0;
}
void module_start_config(BView*) { }
void module_stop_config() { }
void module_start_saving(BView*) { }
void module_stop_saving() { }

BScreenSaver* instantiate_screen_saver(BMessage* archive, image_id image)
{
    return new Saver(archive, image);
}

} // extern "C"
