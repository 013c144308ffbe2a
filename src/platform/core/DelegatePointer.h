// DelegatePointer: a "not retained" link to a delegate protocol object. Protocols are plain
// abstract classes; when the object behind one is also a QObject, its destruction is noticed and
// the pointer reads as null from then on (as a zeroing weak reference would). A delegate that is
// not a QObject must outlive its use, as on the phone.
#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

template <typename Protocol>
class DelegatePointer {
public:
    DelegatePointer() = default;

    void reset(Protocol* delegate) {
        m_raw = delegate;
        m_guard = dynamic_cast<QObject*>(delegate);
        m_guarded = !m_guard.isNull();
    }

    Protocol* get() const { return m_guarded && m_guard.isNull() ? nullptr : m_raw; }
    Protocol* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Protocol* m_raw = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};

}  // namespace platform
