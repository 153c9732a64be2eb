// Tries to attach every System V shared-memory segment that the given processes made, as the
// user who runs it: one line for each, "SHMID MODE refused" or "SHMID MODE attached", where
// MODE is the segment's permission bits in octal.
//   shm-attach PID...
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <set>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: shm-attach PID...\n");
        return 2;
    }
    std::set<long> pids;
    for (int i = 1; i < argc; i++)
        pids.insert(std::strtol(argv[i], nullptr, 10));
    FILE* table = std::fopen("/proc/sysvipc/shm", "r");
    if (table == nullptr) {
        std::perror("shm-attach: /proc/sysvipc/shm");
        return 1;
    }
    char line[512];
    if (std::fgets(line, sizeof line, table) == nullptr) { // the heading
        std::fclose(table);
        return 1;
    }
    while (std::fgets(line, sizeof line, table) != nullptr) {
        long key, id, mode, cpid;
        unsigned long size;
        if (std::sscanf(line, "%ld %ld %lo %lu %ld", &key, &id, &mode, &size, &cpid) != 5
            || pids.count(cpid) == 0)
            continue;
        // Reading is enough to see the frame on screen; writing is tried too.
        void* writable = shmat(static_cast<int>(id), nullptr, 0);
        void* readable = shmat(static_cast<int>(id), nullptr, SHM_RDONLY);
        bool attached = writable != reinterpret_cast<void*>(-1)
            || readable != reinterpret_cast<void*>(-1);
        std::printf("%ld %03lo %s\n", id, mode & 0777, attached ? "attached" : "refused");
        if (writable != reinterpret_cast<void*>(-1))
            shmdt(writable);
        if (readable != reinterpret_cast<void*>(-1))
            shmdt(readable);
    }
    std::fclose(table);
    return 0;
}
