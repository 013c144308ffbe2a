// One row of the settings screen: an icon, a bold title and the value as the cell's right-hand
// detail text, in a row 53 points high.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class PubSettingCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 53;

    explicit PubSettingCell(const QString& reuseIdentifier = {}, QObject* parent = nullptr);
    // A row's bold title, for this cell and for rows laid out like it.
    static platform::Label* makeTitleLabel();

    platform::ImageView* iconImageView() const { return m_iconImageView; }
    platform::Label* nametitleLabel() const { return m_nametitleLabel; }

private:
    platform::ImageView* m_iconImageView = nullptr;
    platform::Label* m_nametitleLabel = nullptr;
};
