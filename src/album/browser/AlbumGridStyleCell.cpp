/*
 * Builds a grid row of three columns. Each column has a clipping container holding the masked
 * photo, the frame, the selection frame and the star, under an invisible button of the same frame.
 * Setting a picture or a mask redraws that column's photo through maskedPicture. A tap posts the
 * unselect-all notification, which every row, this one included, observes by clearing its mark.
 * The row then marks the tapped column unless it was already marked and reports the photo's index
 * to the delegate.
 */
#include "album/browser/AlbumGridStyleCell.h"

#include "album/AlbumNames.h"
#include "album/browser/AlbumBrowserSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

// Column k starts at x 5 + 105k, so the third column spans 215 to 315.
constexpr qreal kColumnLeft = 5;
constexpr qreal kColumnStep = 105;
constexpr qreal kColumnTop = 6;
constexpr QSizeF kStarSize(31, 9);

}  // namespace

AlbumGridStyleCell::AlbumGridStyleCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier, parent) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    const QSizeF photoSize(kPhotoWidth, kPhotoHeight);
    for (int k = 0; k < kColumns; ++k) {
        Column& column = m_columns.at(k);
        const QRectF frame(QPointF(kColumnLeft + kColumnStep * k, kColumnTop), photoSize);
        column.container = new View(frame);
        column.container->setBackgroundColor(Qt::transparent);
        column.container->setClipsToBounds(true);
        // The container takes no touches; the button laid over it takes the tap.
        column.container->setUserInteractionEnabled(false);
        column.photo = new ImageView(QRectF(QPointF(0, 0), photoSize));
        column.photo->setContentMode(ContentMode::ScaleAspectFill);
        column.frame = new ImageView(QRectF(QPointF(0, 0), photoSize));
        column.selectedFrame = new ImageView(QRectF(QPointF(0, 0), photoSize));
        column.selectedFrame->setHidden(true);
        // The star starts in the default place (style -1) until setStarImageViewPosition gives a
        // style.
        column.star = new ImageView(starImageViewPosition(-1));
        for (View* part :
             {static_cast<View*>(column.photo), static_cast<View*>(column.frame),
              static_cast<View*>(column.selectedFrame), static_cast<View*>(column.star)}) {
            column.container->addSubview(part);
        }
        contentView()->addSubview(column.container);
    }
    // The buttons lie above every container.
    for (int k = 0; k < kColumns; ++k) {
        Column& column = m_columns.at(k);
        // The button copies its container's frame, so a tap anywhere on the photo counts.
        column.button = new Button(column.container->frame());
        column.button->setTag(k);
        column.button->addTarget(
            this, [this, k] { buttonClick(k); }, ControlEvent::TouchUpInside);
        contentView()->addSubview(column.button);
    }
    NotificationCenter::defaultCenter().addObserver(
        this, albumnames::NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL,
        [this](const Notification&) { clearSelectedCow(); });
}

AlbumGridStyleCell::~AlbumGridStyleCell() = default;

QRectF AlbumGridStyleCell::starImageViewPosition(int style) {
    switch (style) {
        case 0:
            // Each frame style puts its star badge in its own place; any other value falls to the
            // default.
            return QRectF(QPointF(11, 95), kStarSize);
        case 1:
            return QRectF(QPointF(11, 97), kStarSize);
        case 2:
            return QRectF(QPointF(14, 96), kStarSize);
        case 3:
            return QRectF(QPointF(13, 96), kStarSize);
        case 4:
            return QRectF(QPointF(13, 95), kStarSize);
        default:
            return QRectF(QPointF(12, 93), kStarSize);
    }
}

void AlbumGridStyleCell::setImage(int column, const QImage& image) {
    Column& c = m_columns.at(column);
    c.picture = image;
    // The button hides together with the container, so an empty column takes no tap.
    c.button->setHidden(image.isNull());
    c.container->setHidden(image.isNull());
    refreshPhoto(column);
}

void AlbumGridStyleCell::setStarImage(int column, const QImage& image) {
    m_columns.at(column).star->setImage(image);
}

void AlbumGridStyleCell::setFrameImage(int column, const QImage& image) {
    m_columns.at(column).frame->setImage(image);
}

void AlbumGridStyleCell::setSelectedFrameImage(int column, const QImage& image) {
    m_columns.at(column).selectedFrame->setImage(image);
}

void AlbumGridStyleCell::setMaskImage(int column, const QImage& image) {
    m_columns.at(column).mask = image;
    // setImage and setMaskImage each redraw with the other's latest value, so either order gives
    // the same photo.
    refreshPhoto(column);
}

void AlbumGridStyleCell::setStarImageViewPosition(int column, int style) {
    m_columns.at(column).star->setFrame(starImageViewPosition(style));
}

void AlbumGridStyleCell::refreshPhoto(int column) {
    Column& c = m_columns.at(column);
    // The photo takes the shape of the frame style's window.
    c.photo->setImage(albumbrowser::maskedPicture(c.picture, c.mask, c.photo->bounds().size()));
}

void AlbumGridStyleCell::setSelectedCow(int column) {
    // A value outside 0 to 2 is stored as given and hides all three frames.
    m_selectedCow = column;
    for (int k = 0; k < kColumns; ++k) {
        m_columns.at(k).selectedFrame->setHidden(k != column);
    }
}

void AlbumGridStyleCell::clearSelectedCow() {
    setSelectedCow(-1);
}

bool AlbumGridStyleCell::isColumnShown(int column) const {
    // A column shows exactly when its last picture was not null.
    return !m_columns.at(column).container->isHidden();
}

void AlbumGridStyleCell::buttonClick(int column) {
    // Read before posting, because this row also receives the notification and clears its own mark
    // to -1.
    const int marked = m_selectedCow;
    NotificationCenter::defaultCenter().postNotificationName(
        albumnames::NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL);
    if (column != marked) {
        // Tapping the already-marked column leaves it cleared, so a second tap unmarks it.
        setSelectedCow(column);
    }
    if (m_delegate) {
        // The photo's flat index: row 4, column 2 gives 3 × 4 + 2 = 14. It is reported for both
        // marking and unmarking taps.
        m_delegate->imageClicked(kColumns * m_tableRowIndex + column);
    }
}
