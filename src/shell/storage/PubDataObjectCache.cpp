/*
 * Keeps one process-wide cache whose constructor fills every record slot with a fresh default
 * object, so each getter answers a real record before any setter runs. Record setters all pass
 * through assignRecord, which logs and drops a null. The hint board is the exception: it is held
 * through a QPointer, so it reads null once that board is destroyed.
 */
#include "shell/storage/PubDataObjectCache.h"

#include <utility>

#include "platform/core/Log.h"
#include "shell/storage/AlbumSettingDO.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/widgets/PubHintViewController.h"

namespace {

// Keeps the getters from ever answering null: a null record is refused.
template <typename Record>
void assignRecord(std::shared_ptr<Record>& field, std::shared_ptr<Record> record,
                  const char* name) {
    // A refused null leaves the field's previous record in place (the constructor's default if
    // nothing was set), so only the log shows the failed set.
    if (!record) {
        platform::log(
            QStringLiteral("Error: PubDataObjectCache refuses a null %1").arg(QLatin1String(name)));
        return;
    }
    field = std::move(record);
}

}  // namespace

PubDataObjectCache& PubDataObjectCache::sharedPubDataObjectCache() {
    // Function-local statics are made once, under the compiler's lock.
    static PubDataObjectCache cache;
    return cache;
}

PubDataObjectCache::PubDataObjectCache()
    : m_factoryDO(std::make_shared<PubFactoryDO>()),
      m_settingDO(std::make_shared<PubSettingDO>()),
      m_albumSettingDO(std::make_shared<AlbumSettingDO>()),
      m_runtimeStatusDO(std::make_shared<RuntimeStatusDO>()) {}

PubDataObjectCache::~PubDataObjectCache() = default;

void PubDataObjectCache::setFactoryDO(std::shared_ptr<PubFactoryDO> factoryDO) {
    assignRecord(m_factoryDO, std::move(factoryDO), "factoryDO");
}

void PubDataObjectCache::setSettingDO(std::shared_ptr<PubSettingDO> settingDO) {
    assignRecord(m_settingDO, std::move(settingDO), "settingDO");
}

void PubDataObjectCache::setAlbumSettingDO(std::shared_ptr<AlbumSettingDO> albumSettingDO) {
    assignRecord(m_albumSettingDO, std::move(albumSettingDO), "albumSettingDO");
}

PubHintViewController* PubDataObjectCache::hintViewController() const {
    return m_hintViewController;
}

// Not filtered like the records: a null here is stored, and the getter then answers null.
void PubDataObjectCache::setHintViewController(PubHintViewController* hintViewController) {
    m_hintViewController = hintViewController;
}

void PubDataObjectCache::setRuntimeStatusDO(std::shared_ptr<RuntimeStatusDO> runtimeStatusDO) {
    assignRecord(m_runtimeStatusDO, std::move(runtimeStatusDO), "runtimeStatusDO");
}
