// What a settings choice list asks the screen that opened it: the items and the list's title are
// required; the current item's title is optional (none: no item carries the check mark).
#pragma once

#include <QString>

#include <optional>

class PubSettingItemSelectControllerDatasource {
public:
    virtual ~PubSettingItemSelectControllerDatasource() = default;
    virtual int numberOfItems() = 0;
    virtual QString titleForItemAt(int row) = 0;
    virtual QString titleForController() = 0;
    virtual std::optional<QString> currentSelectTitle() { return std::nullopt; }
};
