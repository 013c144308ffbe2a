// Reads and writes the settings row of the main database (table pelmora_setting). Callers make
// one, use it and let it go; making one seeds and opens the database (BaseMgrService).
// Main thread only.
#pragma once

#include <QList>

#include <memory>

#include "shell/storage/BaseMgrService.h"

class PubSettingDO;

class PubDBService : public BaseMgrService {
public:
    // One record per settings row, in row order; an empty list when the query fails.
    [[nodiscard]] QList<std::shared_ptr<PubSettingDO>> getSettingInfo();
    // Writes the hint and advertisement flags into the row with pid 1; false when that fails.
    [[nodiscard]] bool updateSettinginfo(const PubSettingDO& settingDO);
};
