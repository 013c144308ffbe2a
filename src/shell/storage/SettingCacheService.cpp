/*
 * Creates the single instance on first call and stores whatever its setters pass, null included;
 * the hint board is tracked by a QPointer, so it reads null once destroyed.
 */
#include "shell/storage/SettingCacheService.h"

#include <utility>

#include "shell/storage/PubSettingDO.h"

SettingCacheService& SettingCacheService::sharedSettingCacheService() {
    // Function-local statics are made once, under the compiler's lock.
    static SettingCacheService service;
    return service;
}

SettingCacheService::SettingCacheService() = default;

SettingCacheService::~SettingCacheService() = default;

void SettingCacheService::setSettingDO(std::shared_ptr<PubSettingDO> settingDO) {
    m_settingDO = std::move(settingDO);
}

void SettingCacheService::setHintViewController(PubHintViewController* hintViewController) {
    m_hintViewController = hintViewController;
}
