// QmvImagesConfirmView: the strip along the bottom of the screen while photos are picked for a
// collage: the picked photos as a scrolling row of thumbnails (each with a close button), their
// count, Back and Confirm. It is 360 points wide, wider than the screen, and ignores the frame it
// is given. Main thread only.
#pragma once

#include <QImage>
#include <QList>

#include "jigsaw/screen/QmvImagePreviewCell.h"
#include "jigsaw/screen/QmvImagesConfirmViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
class ScrollView;
}  // namespace platform

class QmvImagesConfirmView : public platform::View, public QmvImagePreviewCellDelegate {
    Q_OBJECT
public:
    static constexpr QRectF kFrame{0, 416, 360, 64};
    static constexpr qreal kRowWidth = 220;

    explicit QmvImagesConfirmView(const QRectF& frame = {}, QObject* parent = nullptr);

    QmvImagesConfirmViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QmvImagesConfirmViewDelegate* delegate) { m_delegate.reset(delegate); }

    // Appends a thumbnail and scrolls it into view.
    void addImage(const QImage& image);
    // Removes every thumbnail (the list it shows was replaced).
    void removeAllImages();
    const QList<QmvImagePreviewCell*>& cells() const { return m_cells; }

    platform::ScrollView* previewScrollView() const { return m_previewScrollView; }
    platform::Button* backButton() const { return m_backButton; }
    platform::Button* confirmButton() const { return m_confirmButton; }
    platform::Label* selectedCountLabel() const { return m_selectedCountLabel; }

    void previewCellCloseButtonPressed(QmvImagePreviewCell* cell) override;

private:
    void layoutCells();

    platform::ScrollView* m_previewScrollView = nullptr;
    platform::Button* m_backButton = nullptr;
    platform::Button* m_confirmButton = nullptr;
    platform::Label* m_selectedCountLabel = nullptr;
    QList<QmvImagePreviewCell*> m_cells;
    platform::DelegatePointer<QmvImagesConfirmViewDelegate> m_delegate;
};
