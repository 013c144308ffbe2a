// AlbumHomeGridStyleView: the home screen's paged tile view, six framed tiles a page. It loads the
// six frame styles (normal frame, highlighted frame, picture mask) and the count badge from the
// theme, and gives each tile of a new page a random style until its owner fills it.
#pragma once

#include <QImage>
#include <QList>

#include "album/home/AlbumItemView.h"

class AlbumHomeGridStyleButtonItemView;

class AlbumHomeGridStyleView : public AlbumItemView {
    Q_OBJECT
public:
    static constexpr int kItemsPerPage = 6;
    static constexpr int kFrameStyleCount = 6;

    explicit AlbumHomeGridStyleView(QObject* parent = nullptr);

    // Index 0 to 5 holds frame styles 1 to 6; empty until the view loads.
    const QList<QImage>& frameImages() const { return m_frameImages; }
    const QList<QImage>& frameHighLightedImages() const { return m_frameHighLightedImages; }
    const QList<QImage>& maskImages() const { return m_maskImages; }
    QImage countFrameImage() const { return m_countFrameImage; }

    // Gives `tile` frame style `frameIndex` (0 to 5): both frame images, the mask and the index.
    // An index outside 0 to 5 changes nothing.
    void applyFrameStyle(AlbumHomeGridStyleButtonItemView* tile, int frameIndex) const;

    int itemsPerPage() override { return kItemsPerPage; }
    // The item count divided by six, rounded up; shows the page control when above one.
    int pages() override;

protected:
    void viewDidLoad() override;
    void extraPageUISetting() override;
    AlbumItemPage* pageClass(const QRectF& frame) override;

private:
    QList<QImage> m_frameImages;
    QList<QImage> m_frameHighLightedImages;
    QList<QImage> m_maskImages;
    QImage m_countFrameImage;
};
