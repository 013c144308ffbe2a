// SharedElementsCell: one sharer's row in the share dialog: its title and icon; a switch for the
// pick flag when the sharer is signed in, else "configure" with a disclosure mark. Main thread
// only.
#pragma once

#include <QPointer>

#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class PstSharer;

class SharedElementsCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit SharedElementsCell(const QString& reuseIdentifier, QObject* parent = nullptr);

    PstSharer* sharer() const { return m_sharer; }
    void setSharer(PstSharer* sharer);
    bool bSharerActive() const;
    void updateCellStatus();
    void switchValueChange();
    platform::Switch* pickSwitch() const { return m_switch; }

private:
    QPointer<PstSharer> m_sharer;
    QPointer<platform::Switch> m_switch;
};
