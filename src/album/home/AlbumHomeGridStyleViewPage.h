// AlbumHomeGridStyleViewPage: one page of the home screen's tile view: six tiles in two rows of
// three, each starting hidden until the tile view fills it.
#pragma once

#include "album/home/AlbumItemPage.h"

class AlbumHomeGridStyleViewPage : public AlbumItemPage {
    Q_OBJECT
public:
    explicit AlbumHomeGridStyleViewPage(const QRectF& frame = {}, QObject* parent = nullptr);
};
