/*
 * Ties one DNS-SD request to the event loop. start stores the library's reference and, when it has
 * a socket, watches it with a QSocketNotifier whose handler reaches process through a weak
 * pointer. process holds a shared reference while the library runs callbacks. A cancel arriving in
 * that window only marks the request, and release runs once processing returns.
 */
#include "platform/services/DnsSdOperation.h"

#include <QSocketNotifier>

#include <dns_sd.h>

#include "platform/core/Log.h"

namespace platform {

DnsSdOperation::~DnsSdOperation() {
    release();
}

void DnsSdOperation::prepareLibrary() {
    // The variable is set only when empty, so a value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("AVAHI_COMPAT_NOWARN")) {
        qputenv("AVAHI_COMPAT_NOWARN", "1");
    }
}

void DnsSdOperation::start(Ref ref) {
    m_ref = ref;
    const int fd = DNSServiceRefSockFD(ref);
    if (fd < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    m_notifier = notifier;
    std::weak_ptr<DnsSdOperation> weak = weak_from_this();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weak] {
        if (const auto self = weak.lock()) {
            self->process();
        }
    });
}

void DnsSdOperation::process() {
    if (m_cancelled || !m_ref) {
        return;
    }
    const auto keepAlive = shared_from_this();
    m_processing = true;
    const DNSServiceErrorType error = DNSServiceProcessResult(m_ref);
    m_processing = false;
    if (error != kDNSServiceErr_NoError && !m_cancelled) {
        log(QStringLiteral("Error: service discovery stopped (%1)").arg(error));
        m_cancelled = true;
    }
    if (m_cancelled) {
        release();
    }
}

void DnsSdOperation::cancel() {
    m_cancelled = true;
    if (!m_processing) {
        release();
    }
}

void DnsSdOperation::release() {
    if (m_notifier) {
        // The notifier may be the one emitting right now.
        static_cast<QSocketNotifier*>(m_notifier.data())->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_ref) {
        DNSServiceRefDeallocate(m_ref);
        m_ref = nullptr;
    }
}

}  // namespace platform
