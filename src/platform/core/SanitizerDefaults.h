// What the sanitizer builds' runtime reads before main: each program's main file includes this
// header once. Nothing in other builds.
//
// Chromium, inside Qt WebEngine, frees some of its objects with a sized delete of another type
// and keeps some allocations until the process ends, as fontconfig does; neither can be mended
// here. The runtime cannot limit its type check to one library, so that check is off in these
// builds; the leak check skips those two libraries only.
//
// GCC 12's runtime takes a dynamic thread-local block of today's glibc for one of an old glibc
// whenever the block happens to start at one offset in its page, and reads a bogus range from the
// words before it: the leak check at exit then dies on it ("Tracer caught signal 11") after a
// clean run. So it does not watch those blocks; they are heap blocks that glibc reaches from the
// thread's own block, and the leak check still finds what they hold.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:intercept_tls_get_addr=0";
}
const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
}
#endif
