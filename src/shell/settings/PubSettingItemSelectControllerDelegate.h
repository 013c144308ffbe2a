// What a settings choice list tells the screen that opened it: the user chose an item.
#pragma once

class PubSettingItemSelectController;

class PubSettingItemSelectControllerDelegate {
public:
    virtual ~PubSettingItemSelectControllerDelegate() = default;
    virtual void itemSelectedAtWithController(int row, PubSettingItemSelectController* list) {}
};
