// The one place every screen reaches the settings and run-time records through. Made on first
// use, it lives until the process ends; its records are shared with the screens that use them.
// The record getters never answer null: setters ignore (and log) a null record.
// Main thread only, except that the first call may come from any thread.
#pragma once

#include <QPointer>

#include <memory>

class AlbumSettingDO;
class PubFactoryDO;
class PubHintViewController;
class PubSettingDO;
class RuntimeStatusDO;

class PubDataObjectCache {
public:
    static PubDataObjectCache& sharedPubDataObjectCache();

    std::shared_ptr<PubFactoryDO> factoryDO() const { return m_factoryDO; }
    void setFactoryDO(std::shared_ptr<PubFactoryDO> factoryDO);
    // Replaced at launch by the settings row.
    std::shared_ptr<PubSettingDO> settingDO() const { return m_settingDO; }
    void setSettingDO(std::shared_ptr<PubSettingDO> settingDO);
    std::shared_ptr<AlbumSettingDO> albumSettingDO() const { return m_albumSettingDO; }
    void setAlbumSettingDO(std::shared_ptr<AlbumSettingDO> albumSettingDO);
    // Set once at launch; null until then, and once the board is destroyed.
    PubHintViewController* hintViewController() const;
    void setHintViewController(PubHintViewController* hintViewController);
    std::shared_ptr<RuntimeStatusDO> runtimeStatusDO() const { return m_runtimeStatusDO; }
    void setRuntimeStatusDO(std::shared_ptr<RuntimeStatusDO> runtimeStatusDO);

    PubDataObjectCache(const PubDataObjectCache&) = delete;
    PubDataObjectCache& operator=(const PubDataObjectCache&) = delete;
    PubDataObjectCache(PubDataObjectCache&&) = delete;
    PubDataObjectCache& operator=(PubDataObjectCache&&) = delete;

private:
    PubDataObjectCache();
    ~PubDataObjectCache();

    std::shared_ptr<PubFactoryDO> m_factoryDO;
    std::shared_ptr<PubSettingDO> m_settingDO;
    std::shared_ptr<AlbumSettingDO> m_albumSettingDO;
    QPointer<PubHintViewController> m_hintViewController;
    std::shared_ptr<RuntimeStatusDO> m_runtimeStatusDO;
};
