// Environment variables a test sets or clears for a while: each is given its old value back (or
// cleared again) when the object goes, however the test ends.
#pragma once

#include <QByteArray>
#include <QList>

namespace testsupport {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QByteArray& value);
    void unset(const char* name);

private:
    struct Saved {
        QByteArray name;
        bool wasSet = false;
        QByteArray value;
    };
    // The value before the first change.
    void remember(const char* name);

    QList<Saved> m_saved;
};

}  // namespace testsupport
