// What a launch mends before any screen reads the stored data: the leftovers of a process that
// was killed, lost its power or ran out of disk in the middle of a write. Run once per launch,
// on the main thread, after the main database was opened; everything it removes is logged with
// what it was and why it went.
#pragma once

class StartUpRepair {
public:
    StartUpRepair() = delete;

    static void run();
};
