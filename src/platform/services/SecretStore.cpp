#include "platform/services/SecretStore.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace {

const QString kService = QStringLiteral("Pelmora");

// Starts the job and waits for its answer; false when it did not answer in time.
bool runJob(QKeychain::Job& job) {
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
    return finished;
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
    if (!runJob(job)) {
        m_unanswered.insert(name);
        m_available = false;
        log(QStringLiteral("Error: the secret store did not answer"));
    } else if (job.error() == QKeychain::NoError) {
        m_available = true;
        values = QJsonDocument::fromJson(job.textData().toUtf8()).object();
    } else if (job.error() == QKeychain::EntryNotFound) {
        m_available = true;
    } else {
        m_unanswered.insert(name);
        m_available = false;
        log(QStringLiteral("Error: %1").arg(job.errorString()));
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
    if (!runJob(*job)) {
        m_available = false;
        log(QStringLiteral("Error: the secret store did not answer"));
        return false;
    }
    if (job->error() != QKeychain::NoError &&
        !(values.isEmpty() && job->error() == QKeychain::EntryNotFound)) {
        m_available = job->error() != QKeychain::NoBackendAvailable;
        log(QStringLiteral("Error: %1").arg(job->errorString()));
        return false;
    }
    m_available = true;
    m_cache.insert(name, values);
    return true;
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
