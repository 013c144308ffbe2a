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
// 4 KB, and faults are slow on virtual machines (about 12 us per 4 KB page here). Copying a
// 12-megapixel picture, medians of 30, same program, machine under load: 2,370 ms wall / 420 ms CPU
// without tunables, 119 ms / 22 ms with hugetlb=1.
//
// glibc asks for huge pages only for a growth of the heap of at least 2 MB, and the heap grows by
// what is asked plus top_pad (128 KB unless set), so with hugetlb=1 alone nearly every small
// allocation still faulted its page in alone. top_pad=4194304 makes every growth a run of huge
// pages. A set top_pad turns off malloc's dynamic mmap threshold, which would then stay at 128 KB
// and give every larger picture fresh pages each time (Scene Apply: 2.5 ms with hugetlb=1 alone,
// 69-86 ms with top_pad added); mmap_threshold and trim_threshold set it to where the dynamic one
// ends up (32 MB, and memory given back above 64 MB free), so pictures below 32 MB reuse the
// heap's pages as before.
// Launch to the first frame with 5,000 photos in 24 albums, same program, 31 runs interleaved, at
// load 2-3: 129 ms with hugetlb=1 alone, 90 ms with all four; page faults to the end of the run
// 8,600 -> 2,900, and peak resident memory 69 -> 86 MB. Picture steps, same benchmark programs,
// two rounds each, at load 1-2: Scene Apply 5.5 -> 5.4 ms, brightness Apply 1.50 -> 1.48 ms, rotate
// Apply 0.27 -> 0.27 ms, frame Apply 9.7 -> 9.9 ms, free collage 27.7 -> 27.4 ms; importing one
// photo 58-77 -> 55-63 ms in three rounds.
inline constexpr char kTunables[] =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=4194304:glibc.malloc.mmap_threshold=33554432:"
    "glibc.malloc.trim_threshold=67108864";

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
