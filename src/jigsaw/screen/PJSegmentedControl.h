// PJSegmentedControl: a switch of picture segments side by side (the collage's template/free
// mode switch).
//
// Each segment is a button showing its title over its normal picture, or over its selected
// picture while it is the selected one; the selected segment is disabled, so pressing it again
// does nothing. A press acts on touch-down. The control sizes itself to its pictures (keeping
// its origin) and shows nothing until the titles, both picture lists and a selected index are
// all set and the three lists have one length. `setNormalImages` only stores the list;
// `setnormalImages` also lays the control out. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QStringList>

#include <optional>

#include "jigsaw/screen/PJSegmentedControlDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
}

class PJSegmentedControl : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kTitleFontSize = 14;

    // The frame is ignored: the control sizes itself.
    explicit PJSegmentedControl(const QRectF& frame = {}, QObject* parent = nullptr);

    QStringList titles() const { return m_titles.value_or(QStringList()); }
    void setTitles(const QStringList& titles);
    QList<QImage> selectedImages() const { return m_selectedImages.value_or(QList<QImage>()); }
    void setSelectedImages(const QList<QImage>& images);
    QList<QImage> normalImages() const { return m_normalImages.value_or(QList<QImage>()); }
    void setnormalImages(const QList<QImage>& images);
    void setNormalImages(const QList<QImage>& images) { m_normalImages = images; }
    int selectedSegmentIndex() const { return m_selectedSegmentIndex; }
    void setSelectedSegmentIndex(int index);
    PJSegmentedControlDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PJSegmentedControlDelegate* delegate) { m_delegate.reset(delegate); }

    bool enbaled() const { return isUserInteractionEnabled(); }
    void setEnbaled(bool enabled) { setUserInteractionEnabled(enabled); }

    void layout();
    void btnPressed(platform::Button* button);
    const QList<platform::Button*>& segmentButtons() const { return m_buttons; }

private:
    std::optional<QStringList> m_titles;
    std::optional<QList<QImage>> m_selectedImages;
    std::optional<QList<QImage>> m_normalImages;
    int m_selectedSegmentIndex = -1;
    platform::DelegatePointer<PJSegmentedControlDelegate> m_delegate;
    QList<platform::Button*> m_buttons;
};
