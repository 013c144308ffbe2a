// AlbumListStyleCell: one row of the photo list, 80 points high: the row background, the framed
// icon, the star badge, the photo's title and its modification date. Main thread only.
#pragma once

#include <QSizeF>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

class AlbumListStyleCell : public platform::TableViewCell {
    Q_OBJECT
public:
    // The height the list view reports for photo rows; the cell's background frame is built 80
    // points high to match.
    static constexpr qreal kRowHeight = 80;
    // The icon's size in points; the list view passes it to pictureForCell, which converts it to
    // pixels at the window's scale.
    static constexpr QSizeF kIconSize{64, 64};

    explicit AlbumListStyleCell(const QString& reuseIdentifier, QObject* parent = nullptr);

    QImage pImage() const;
    void setPImage(const QImage& image);
    QString pTitle() const;
    void setPTitle(const QString& title);
    QString pModifiedDate() const;
    void setPModifiedDate(const QString& date);
    QImage starImage() const;
    void setStarImage(const QImage& image);
    QImage bgImage() const;
    void setBgImage(const QImage& image);
    QImage frameImage() const;
    void setFrameImage(const QImage& image);

    // Exposed so subclasses can move the parts, as the editing row does; each points at a view the
    // constructor added to the content view.
    platform::ImageView* bgImageView() const { return m_bgImageView; }
    platform::ImageView* iconFrameView() const { return m_frameImageView; }
    platform::ImageView* iconView() const { return m_iconView; }
    platform::ImageView* starView() const { return m_starView; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Label* dateLabel() const { return m_dateLabel; }

private:
    // The constructor sets all six, so after construction none of the getters returns null.
    platform::ImageView* m_bgImageView = nullptr;
    platform::ImageView* m_frameImageView = nullptr;
    platform::ImageView* m_iconView = nullptr;
    platform::ImageView* m_starView = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::Label* m_dateLabel = nullptr;
};
