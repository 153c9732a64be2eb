/*
 * Resolves the symbolic links in a path by hand, one name at a time, so that each link's owner can
 * be checked before it is followed. FollowLinks keeps a link-free prefix and a queue of names
 * still to walk. A link's target goes to the front of that queue, so its names are walked before
 * the rest of the path. On failure the result holds either an error number or the refused link and
 * its owner.
 */
#include <platform/FollowLinks.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <vector>

namespace platform {

namespace {

// As many links as the kernel follows in one path.
const int kMostLinks = 40;

// Empty pieces are dropped, so "/a//b/" queues "a" and "b". Whether the path was absolute is lost
// here, and the caller has to look at its first character itself.
void PushFront(std::deque<std::string>* names, const std::string& path)
{
    std::vector<std::string> split;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            split.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    names->insert(names->begin(), split.begin(), split.end());
}

// The root is "", and its parent is "" again, so ".." cannot climb above it.
std::string Parent(const std::string& folder)
{
    size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? "" : folder.substr(0, slash);
}

} // namespace

bool FollowLinks(const std::string& path, FollowedPath* followed)
{
    // `done` is a path without links, "" standing for the root.
    std::string done;
    if (path.empty() || path[0] != '/') {
        char* here = getcwd(nullptr, 0);
        if (here == nullptr) {
            followed->error = errno;
            return false;
        }
        done = here;
        free(here);
        if (done == "/")
            done.clear();
    }
    std::deque<std::string> names;
    PushFront(&names, path);
    int links = 0;
    while (!names.empty()) {
        std::string name = names.front();
        names.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            done = Parent(done);
            continue;
        }
        std::string next = done + "/" + name;
        struct stat status;
        if (lstat(next.c_str(), &status) != 0) {
            // Not there (yet): the rest is taken as written.
            done = next;
            for (const std::string& rest : names)
                done += "/" + rest;
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            done = next;
            continue;
        }
        // Only links owned by the effective user or by root are followed. The error field is not
        // set here.
        if (status.st_uid != geteuid() && status.st_uid != 0) {
            followed->strangersLink = next;
            followed->stranger = status.st_uid;
            return false;
        }
        if (++links > kMostLinks) {
            followed->error = ELOOP;
            return false;
        }
        // Some file systems report size 0 for a link, hence the fallback. readlink cuts a long
        // target silently, so a completely filled buffer counts as a changed link.
        std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 2);
        ssize_t length = readlink(next.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size()) {
            followed->error = length < 0 ? errno : EAGAIN; // changed under us
            return false;
        }
        std::string leadsTo(target.data(), static_cast<size_t>(length));
        if (!leadsTo.empty() && leadsTo[0] == '/')
            done.clear();
        // With "/a/b/c" and b leading to "../x", the queue becomes "..", "x", "c" while `done` is
        // still "/a", which ends in "/x/c".
        PushFront(&names, leadsTo);
    }
    followed->path = done.empty() ? "/" : done;
    return true;
}

} // namespace platform
