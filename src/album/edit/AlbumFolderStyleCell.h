// AlbumFolderStyleCell: one row of the album colour picker, the colour's strip picture.
#pragma once

#include "platform/ui/TableView.h"

namespace platform {
class ImageView;
}

class AlbumFolderStyleCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr QLatin1String kReuseIdentifier{"AlbumFolderStyleCell"};

    explicit AlbumFolderStyleCell(QObject* parent = nullptr);

    platform::ImageView* styleImageView() const { return m_styleImageView; }

private:
    platform::ImageView* m_styleImageView = nullptr;
};
