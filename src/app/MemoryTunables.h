// The C library's memory tunables the application runs under. The start program sets them before
// the application starts (glibc reads them only then); the benchmarks start themselves again under
// the same value, so what they time is what the user gets. Uses the C library alone: the start
// program links nothing else.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace memorytunables {

// Transparent huge pages for what malloc takes from the system: one fault maps 2 MB instead of
// 4 KB, and faults are slow on virtual machines. A picture above malloc's largest mmap threshold
// (32 MB: a 12-megapixel one) gets fresh pages every time. Measured in one run, medians of 30,
// same program, machine under load: copying a 12-megapixel picture 2,370 ms wall / 420 ms CPU
// without tunables, 119 ms / 22 ms with hugetlb=1.
// glibc.malloc.top_pad is left out on purpose: setting it turns off malloc's dynamic mmap
// threshold, so mid-sized pictures came from fresh pages too. Scene Apply's two picture passes
// (1126 x 1506, then 598 x 800): 2.5 ms with hugetlb=1 alone, 69-86 ms with top_pad=4194304 added
// (it saved about 3 ms at launch).
inline constexpr char kTunables[] = "glibc.malloc.hugetlb=1";

// The variable's value for the application, given the one it has (`own`, null when unset): ours
// first, then the user's own, which win. A value that already starts with ours is kept as it is,
// so starting through this twice adds nothing. False when the result does not fit in `size`
// bytes: the variable is then best left as the user set it.
inline bool compose(const char* own, char* out, std::size_t size) {
    const std::size_t ours = sizeof kTunables - 1;
    const bool alreadyOurs = own != nullptr && std::strncmp(own, kTunables, ours) == 0 &&
                             (own[ours] == '\0' || own[ours] == ':');
    int written = 0;
    if (alreadyOurs) {
        written = std::snprintf(out, size, "%s", own);
    } else if (own != nullptr && *own != '\0') {
        written = std::snprintf(out, size, "%s:%s", kTunables, own);
    } else {
        written = std::snprintf(out, size, "%s", kTunables);
    }
    return written >= 0 && std::size_t(written) < size;
}

}  // namespace memorytunables
