// A second holder of the settings record and the hint board, made on first use and kept until
// the process ends. Nothing uses it yet; the shared data cache is the one in use.
// Main thread only, except that the first call may come from any thread.
#pragma once

#include <QPointer>

#include <memory>

#include "shell/widgets/PubHintViewController.h"

class PubSettingDO;

class SettingCacheService {
public:
    static SettingCacheService& sharedSettingCacheService();

    // Null until set.
    std::shared_ptr<PubSettingDO> settingDO() const { return m_settingDO; }
    void setSettingDO(std::shared_ptr<PubSettingDO> settingDO);
    // Held as a plain view controller until the hint board has a class of its own.
    PubHintViewController* hintViewController() const { return m_hintViewController; }
    void setHintViewController(PubHintViewController* hintViewController);

    SettingCacheService(const SettingCacheService&) = delete;
    SettingCacheService& operator=(const SettingCacheService&) = delete;
    SettingCacheService(SettingCacheService&&) = delete;
    SettingCacheService& operator=(SettingCacheService&&) = delete;

private:
    SettingCacheService();
    ~SettingCacheService();

    std::shared_ptr<PubSettingDO> m_settingDO;
    QPointer<PubHintViewController> m_hintViewController;
};
