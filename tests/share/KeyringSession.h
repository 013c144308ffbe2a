// Whether the test run's private keyring session is up; the reason when it is not.
#pragma once

#include <QString>

#include <optional>

namespace sharetest {

// nullopt when the keyring runs, else why it does not.
std::optional<QString> keyringUnavailableReason();

}  // namespace sharetest

#define SKIP_WITHOUT_KEYRING()                                    \
    if (const auto why = sharetest::keyringUnavailableReason()) { \
        GTEST_SKIP() << why->toStdString();                       \
    }
