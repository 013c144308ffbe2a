/*
 * Builds one row of the colour picker: a transparent cell whose content view holds a single image
 * view for the colour strip, which the picker fills per row.
 */
#include "album/edit/AlbumFolderStyleCell.h"

#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

constexpr QRectF kStyleImageFrame(10, 5, 233, 48);

}  // namespace

AlbumFolderStyleCell::AlbumFolderStyleCell(QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier, parent) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    m_styleImageView = new ImageView(kStyleImageFrame);
    m_styleImageView->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(m_styleImageView);
}
