// DownloadItemCell: a row of the resource grid, three item views side by side (indices 0, 1, 2)
// in the content view. Main thread only.
#pragma once

#include "platform/ui/TableView.h"

class DownloadImageView;

class DownloadItemCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kItemsPerRow = 3;

    explicit DownloadItemCell(
        platform::TableViewCellStyle style = platform::TableViewCellStyle::Default,
        const QString& reuseIdentifier = {}, QObject* parent = nullptr);

    DownloadImageView* iconView1() const { return m_iconView1; }
    DownloadImageView* iconView2() const { return m_iconView2; }
    DownloadImageView* iconView3() const { return m_iconView3; }
    // The item view at 0, 1 or 2.
    DownloadImageView* itemView(int index) const;

    void layoutSubviews() override;

private:
    DownloadImageView* m_iconView1;
    DownloadImageView* m_iconView2;
    DownloadImageView* m_iconView3;
};
