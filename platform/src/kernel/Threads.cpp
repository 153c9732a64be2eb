#include "ThreadWake.h"

#include <OS.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct ThreadRecord {
    thread_func entry = nullptr;
    void* data = nullptr;
    int32 priority = B_NORMAL_PRIORITY;
    pthread_t handle {};

    std::mutex lock;
    std::condition_variable changed;
    bool resumed = false;
    bool joined = false;
    status_t exitValue = B_OK;

    platform::ThreadWake wake;
};

thread_local platform::ThreadWake* tWake = nullptr;

std::mutex gRegistryLock;
std::map<thread_id, std::shared_ptr<ThreadRecord>> gThreads;
std::atomic<thread_id> gNextId { 1 };

std::shared_ptr<ThreadRecord> FindThread(thread_id id)
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    auto found = gThreads.find(id);
    return found != gThreads.end() ? found->second : nullptr;
}

// Priorities below normal become a higher nice value for this thread alone; Linux keeps a
// nice value per thread. Raising a priority needs privileges we do not assume, so priorities
// above normal run at normal priority.
void ApplyPriority(int32 priority)
{
    if (priority >= B_NORMAL_PRIORITY)
        return;
    int offset = B_NORMAL_PRIORITY - priority;
    pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    errno = 0;
    int current = getpriority(PRIO_PROCESS, self);
    if (errno != 0)
        return;
    int wanted = current + offset;
    setpriority(PRIO_PROCESS, self, wanted > 19 ? 19 : wanted);
}

void* RunThread(void* argument)
{
    // The record stays alive for as long as this thread runs.
    std::shared_ptr<ThreadRecord> record(*static_cast<std::shared_ptr<ThreadRecord>*>(argument));
    delete static_cast<std::shared_ptr<ThreadRecord>*>(argument);

    {
        std::unique_lock<std::mutex> lock(record->lock);
        record->changed.wait(lock, [&] { return record->resumed; });
    }
    ApplyPriority(record->priority);
    tWake = &record->wake;
    status_t result = record->entry(record->data);
    tWake = nullptr; // the record may go before the thread's last destructors
    {
        std::lock_guard<std::mutex> lock(record->lock);
        record->exitValue = result;
    }
    return nullptr;
}

} // namespace

platform::ThreadWake* platform::CurrentThreadWake()
{
    return tWake;
}

extern "C" thread_id spawn_thread(thread_func entry, const char* name, int32 priority, void* data)
{
    if (entry == nullptr)
        return B_BAD_VALUE;

    auto record = std::make_shared<ThreadRecord>();
    record->entry = entry;
    record->data = data;
    record->priority = priority;

    auto* argument = new std::shared_ptr<ThreadRecord>(record);
    if (pthread_create(&record->handle, nullptr, RunThread, argument) != 0) {
        delete argument;
        return B_NO_MORE_THREADS;
    }
    if (name != nullptr) {
        char shortName[16];
        std::strncpy(shortName, name, sizeof shortName - 1);
        shortName[sizeof shortName - 1] = '\0';
        pthread_setname_np(record->handle, shortName);
    }

    thread_id id = gNextId.fetch_add(1);
    std::lock_guard<std::mutex> lock(gRegistryLock);
    gThreads[id] = record;
    return id;
}

extern "C" status_t resume_thread(thread_id id)
{
    std::shared_ptr<ThreadRecord> record = FindThread(id);
    if (record == nullptr)
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> lock(record->lock);
    if (record->resumed)
        return B_BAD_THREAD_ID;
    record->resumed = true;
    record->changed.notify_all();
    return B_OK;
}

extern "C" status_t wait_for_thread(thread_id id, status_t* exitValue)
{
    std::shared_ptr<ThreadRecord> record;
    {
        // The first waiter takes the thread out of the registry: it alone joins it, and
        // any later wait for the id returns at once.
        std::lock_guard<std::mutex> lock(gRegistryLock);
        auto found = gThreads.find(id);
        if (found == gThreads.end())
            return B_BAD_THREAD_ID;
        record = found->second;
        gThreads.erase(found);
    }
    {
        std::lock_guard<std::mutex> lock(record->lock);
        record->resumed = true;
        record->changed.notify_all();
    }
    {
        // Like a signal, the wait ends the thread's sleep: its loop sees its end at once.
        platform::SetWake(record->wake);
    }
    pthread_join(record->handle, nullptr);
    if (exitValue != nullptr) {
        std::lock_guard<std::mutex> lock(record->lock);
        *exitValue = record->exitValue;
    }
    return B_OK;
}

extern "C" uint32 real_time_clock()
{
    return static_cast<uint32>(std::time(nullptr));
}
