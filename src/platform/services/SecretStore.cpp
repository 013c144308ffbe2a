#include "platform/services/SecretStore.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace {

const QString kService = QStringLiteral("Pelmora");

// Whether a session bus is there to ask. Without one, the D-Bus libraries under QtKeychain would
// try to launch a bus for every request (dbus-launch): each try fails at length, or leaves a bus
// of their own running that holds no secret store either.
bool sessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Starts the job and waits for its answer; why not, when it did not answer (in time).
std::optional<QString> runJob(QKeychain::Job& job) {
    if (!sessionBusConfigured()) {
        return QStringLiteral("no session bus runs, so no secret store can be asked");
    }
    job.setAutoDelete(false);
    // Never the clear-text store QtKeychain offers where no secret store runs.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(SecretStore::kTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        return QStringLiteral("the secret store did not answer");
    }
    return std::nullopt;
}

}  // namespace

SecretStore& SecretStore::shared() {
    static SecretStore store;
    return store;
}

QString SecretStore::itemName(const QString& group) const {
    return QStringLiteral("%1@%2").arg(group, Sandbox::root());
}

QJsonObject SecretStore::read(const QString& group) {
    const QString name = itemName(group);
    if (const auto cached = m_cache.constFind(name); cached != m_cache.constEnd()) {
        return *cached;
    }
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(name);
    QJsonObject values;
    m_unanswered.remove(name);
    if (const std::optional<QString> why = runJob(job)) {
        m_unanswered.insert(name);
        unavailable(*why);
    } else if (job.error() == QKeychain::NoError) {
        answered();
        values = QJsonDocument::fromJson(job.textData().toUtf8()).object();
    } else if (job.error() == QKeychain::EntryNotFound) {
        answered();
    } else {
        m_unanswered.insert(name);
        unavailable(job.errorString());
    }
    // Without a store the group reads as empty until a write asks the store again, so a poll or
    // a list of sharers never waits on an absent store twice.
    m_cache.insert(name, values);
    return values;
}

std::optional<QJsonObject> SecretStore::readForWrite(const QString& group) {
    const QString name = itemName(group);
    if (m_unanswered.contains(name)) {
        m_cache.remove(name);
    }
    QJsonObject values = read(group);
    if (m_unanswered.contains(name)) {
        return std::nullopt;
    }
    return values;
}

bool SecretStore::write(const QString& group, const QJsonObject& values) {
    const QString name = itemName(group);
    m_cache.remove(name);
    std::unique_ptr<QKeychain::Job> job;
    if (values.isEmpty()) {
        auto remove = std::make_unique<QKeychain::DeletePasswordJob>(kService);
        remove->setKey(name);
        job = std::move(remove);
    } else {
        auto store = std::make_unique<QKeychain::WritePasswordJob>(kService);
        store->setKey(name);
        store->setTextData(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
        job = std::move(store);
    }
    if (const std::optional<QString> why = runJob(*job)) {
        unavailable(*why);
        return false;
    }
    if (job->error() != QKeychain::NoError &&
        !(values.isEmpty() && job->error() == QKeychain::EntryNotFound)) {
        if (job->error() == QKeychain::NoBackendAvailable) {
            unavailable(job->errorString());
        } else {
            // The store answered and refused this one value.
            answered();
            log(QStringLiteral("Error: %1").arg(job->errorString()));
        }
        return false;
    }
    answered();
    m_cache.insert(name, values);
    return true;
}

void SecretStore::answered() {
    m_available = true;
    m_lastUnavailable.clear();
}

void SecretStore::unavailable(const QString& why) {
    m_available = false;
    // Once for as long as the reason stays: every value of a sign-in would repeat it.
    if (why != m_lastUnavailable) {
        m_lastUnavailable = why;
        log(QStringLiteral("Error: %1").arg(why));
    }
}

std::optional<QString> SecretStore::value(const QString& key, const QString& group) {
    const QJsonObject values = read(group);
    if (!values.contains(key)) {
        return std::nullopt;
    }
    return values.value(key).toString();
}

bool SecretStore::setValue(const QString& key, const QString& group, const QString& value) {
    std::optional<QJsonObject> values = readForWrite(group);
    if (!values) {
        return false;
    }
    values->insert(key, value);
    return write(group, *values);
}

bool SecretStore::removeValue(const QString& key, const QString& group) {
    std::optional<QJsonObject> values = readForWrite(group);
    if (!values) {
        return false;
    }
    if (!values->contains(key)) {
        return true;
    }
    values->remove(key);
    return write(group, *values);
}

}  // namespace platform
