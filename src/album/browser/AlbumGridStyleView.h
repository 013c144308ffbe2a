// AlbumGridStyleView: the photo grid, three photos a row (rows 121 points high), with the photo
// menu row (105 points) under the row of the photo whose menu is open. Each new row draws a
// frame style for each of its columns at random and keeps them when it is reused. Main thread
// only.
#pragma once

#include <QPointer>
#include <array>

#include "album/browser/AlbumButtonCell.h"
#include "album/browser/AlbumView.h"

class AlbumGridStyleView : public AlbumView {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr qreal kPhotoRowHeight = 121;
    static constexpr int kFrameStyles = 5;

    explicit AlbumGridStyleView(const QRectF& frame = {}, QObject* parent = nullptr);

    // The menu row cell last made, so that the browser can move its arrow.
    AlbumButtonCell* buttonCell() const { return m_buttonCell; }

    int numberOfPhotoRows() override;

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

private:
    QPointer<AlbumButtonCell> m_buttonCell;
    std::array<QImage, kFrameStyles> m_frames;
    std::array<QImage, kFrameStyles> m_selectedFrames;
    std::array<QImage, kFrameStyles> m_masks;
    QImage m_menuFrame;
};
