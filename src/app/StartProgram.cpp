// Starts Pelmora: sets the C library's memory tunables for it, then becomes the application
// (pelmora-app beside this program) in the same process, with the same arguments.
//
// Every page of memory first touched costs a fault, and a fault is slow on some machines (virtual
// ones above all): a launch faults in some thousands of pages. With transparent huge pages for
// what malloc takes from the system, and the heaps grown 4 MB at a time so that whole huge pages
// fit, the launch takes a small part of those faults. glibc reads its tunables only as a process
// starts, hence this program; it uses the C library alone so that starting it costs next to
// nothing. Tunables the user set come after these and win.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kTunables[] = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=4194304";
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

    static char tunables[8192];
    const char* own = std::getenv("GLIBC_TUNABLES");
    const int written = own != nullptr && *own != '\0'
                            ? std::snprintf(tunables, sizeof tunables, "%s:%s", kTunables, own)
                            : std::snprintf(tunables, sizeof tunables, "%s", kTunables);
    // Tunables too long to add to are left as the user set them.
    if (written > 0 && std::size_t(written) < sizeof tunables) {
        ::setenv("GLIBC_TUNABLES", tunables, 1);
    }
    ::execv(path, argv);
    std::fprintf(stderr, "pelmora: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}
