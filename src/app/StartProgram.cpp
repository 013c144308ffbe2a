// Starts Pelmora: sets the C library's memory tunables for it (MemoryTunables.h says which and
// why), then becomes the application (pelmora-app beside this program) in the same process, with
// the same arguments. glibc reads its tunables only as a process starts, hence this program; it
// uses the C library alone so that starting it costs next to nothing. Tunables the user set come
// after ours and win.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/MemoryTunables.h"

namespace {

constexpr char kApplication[] = "pelmora-app";

}  // namespace

int main(int, char** argv) {
    // The application lies beside this program, wherever that is installed.
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        std::fprintf(stderr, "pelmora: cannot find where this program lies\n");
        return 127;
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr || std::size_t(slash + 1 - path) + sizeof kApplication > sizeof path) {
        std::fprintf(stderr, "pelmora: cannot find where this program lies\n");
        return 127;
    }
    std::memcpy(slash + 1, kApplication, sizeof kApplication);

    // Tunables too long to add to are left as the user set them.
    static char tunables[8192];
    if (memorytunables::compose(std::getenv("GLIBC_TUNABLES"), tunables, sizeof tunables)) {
        ::setenv("GLIBC_TUNABLES", tunables, 1);
    }
    // Ctrl+C and SIGTERM wait, blocked, until the application has taken them (blocked signals
    // stay blocked across exec): one that came meanwhile quits it in order instead of killing it.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
    ::execv(path, argv);
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
    std::fprintf(stderr, "pelmora: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}
