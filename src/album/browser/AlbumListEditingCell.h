// AlbumListEditingCell: a row of the multi-select list: the list row moved 38 points right to
// make room for a check button on its left. The button toggles at each tap and reports the
// row's photo index. Main thread only.
#pragma once

#include "album/browser/AlbumListStyleCell.h"
#include "album/browser/AlbumViewDelegate.h"
#include "platform/core/DelegatePointer.h"

namespace platform {
class Button;
}

class AlbumListEditingCell : public AlbumListStyleCell {
    Q_OBJECT
public:
    explicit AlbumListEditingCell(const QString& reuseIdentifier, QObject* parent = nullptr);

    platform::Button* selectButton() const { return m_selectButton; }
    int tableRowIndex() const { return m_tableRowIndex; }
    void setTableRowIndex(int index) { m_tableRowIndex = index; }
    AlbumViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumViewDelegate* delegate) { m_delegate.reset(delegate); }

    void setItemSelect(bool selected);
    bool isItemSelected() const;
    void selectButtonClick();

private:
    platform::Button* m_selectButton = nullptr;
    int m_tableRowIndex = 0;
    platform::DelegatePointer<AlbumViewDelegate> m_delegate;
};
