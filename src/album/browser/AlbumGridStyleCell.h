// AlbumGridStyleCell: one row of the photo grid, three photo columns side by side. Each column
// is a frame of one of five styles around the photo cut to the style's mask, a selection frame
// shown while that photo's menu is open, the star badge, and an invisible button above them that
// reports the tap. A column without a picture is hidden, so a short last row shows fewer photos.
//
// Every grid row clears its selection frame on "NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL".
// Main thread only.
#pragma once

#include <QPointer>
#include <array>

#include "album/browser/AlbumViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

class AlbumGridStyleCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr qreal kPhotoWidth = 100;
    static constexpr qreal kPhotoHeight = 115;

    explicit AlbumGridStyleCell(const QString& reuseIdentifier, QObject* parent = nullptr);
    ~AlbumGridStyleCell() override;

    // Where the star badge of a frame style (0 to 4) lies; other values give the first place.
    static QRectF starImageViewPosition(int style);

    // Per column (0 to 2): a null picture hides the column.
    void setImage(int column, const QImage& image);
    QImage image(int column) const { return m_columns.at(column).picture; }
    void setStarImage(int column, const QImage& image);
    void setFrameImage(int column, const QImage& image);
    void setSelectedFrameImage(int column, const QImage& image);
    void setMaskImage(int column, const QImage& image);
    void setStarImageViewPosition(int column, int style);

    int tableRowIndex() const { return m_tableRowIndex; }
    void setTableRowIndex(int row) { m_tableRowIndex = row; }
    AlbumViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumViewDelegate* delegate) { m_delegate.reset(delegate); }

    // The column whose selection frame shows (-1 none); outside 0 to 2 hides all three.
    int selectedCow() const { return m_selectedCow; }
    void setSelectedCow(int column);
    void clearSelectedCow();
    void setAllUnSelect() { clearSelectedCow(); }

    // The frame style drawn for each column when the row was made.
    int frameStyle(int column) const { return m_frameStyles.at(column); }
    void setFrameStyle(int column, int style) { m_frameStyles.at(column) = style; }

    // A column's tap: marks it (or unmarks it when it was marked) and tells the delegate.
    void buttonClick(int column);

    platform::Button* button(int column) const { return m_columns.at(column).button; }
    platform::ImageView* photoView(int column) const { return m_columns.at(column).photo; }
    platform::ImageView* starView(int column) const { return m_columns.at(column).star; }
    platform::ImageView* selectedFrameView(int column) const {
        return m_columns.at(column).selectedFrame;
    }
    bool isColumnShown(int column) const;

private:
    struct Column {
        platform::Button* button = nullptr;
        platform::View* container = nullptr;
        platform::ImageView* photo = nullptr;
        platform::ImageView* frame = nullptr;
        platform::ImageView* selectedFrame = nullptr;
        platform::ImageView* star = nullptr;
        QImage picture;
        QImage mask;
    };
    void refreshPhoto(int column);

    std::array<Column, kColumns> m_columns;
    std::array<int, kColumns> m_frameStyles{-1, -1, -1};
    int m_tableRowIndex = 0;
    int m_selectedCow = -1;
    platform::DelegatePointer<AlbumViewDelegate> m_delegate;
};
