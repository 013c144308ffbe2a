// A picture the package lacks fails the test that looked it up: the check is installed for every
// test program (TestMain) and watches the loader's missing-picture reports for paths inside the
// built package (pictures in a test's own temporary package or in the sandbox are the test's
// business). Each test fails at its end naming every picture it missed, however the lookup went
// (theme, package by name, a worker's prefetch).
//
// A test that asks for a missing package picture on purpose says so while it does:
//
//   testsupport::AllowMissingPictures allow("a deliberately broken pack");
#pragma once

#include <QStringList>

namespace testsupport {

// Installs the check; once, before the tests run.
void installMissingPictureCheck();

// The package pictures missed by the running test so far (full paths, each once), which no
// longer fail it: for tests of the check itself.
QStringList takeMissedPictures();

class AllowMissingPictures {
public:
    explicit AllowMissingPictures(const char* why);
    ~AllowMissingPictures();
    AllowMissingPictures(const AllowMissingPictures&) = delete;
    AllowMissingPictures& operator=(const AllowMissingPictures&) = delete;
};

}  // namespace testsupport
