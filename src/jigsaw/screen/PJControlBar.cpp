/*
 * Rebuilds a column of buttons from its data source and delegate in two phases. layout starts a
 * zoom-out on each current button, with this bar as the animation delegate, and sets m_replacing.
 * The first finished zoom-out calls layoutStep2, which deletes the old buttons, asks the source
 * for new ones, stacks them and starts their zoom-in. When there are no old buttons, layoutStep2
 * runs at once. A press maps back to the button's position among the content view's buttons and
 * goes to the delegate.
 */
#include "jigsaw/screen/PJControlBar.h"

#include <QPointer>

#include "jigsaw/canvas/PJAnimation.h"
#include "platform/ui/Button.h"

namespace {

const QString kZoomOut = QStringLiteral("zoomOut");
const QString kZoomIn = QStringLiteral("zoomIn");

}  // namespace

PJControlBar::PJControlBar(const QRectF& frame, QObject* parent) : View(frame, parent) {
    m_contentView = new platform::View(bounds(), this);
    m_contentView->setBackgroundColor(QColor());
    addSubview(m_contentView);
}

void PJControlBar::setDataSource(PJControlBarDataSource* dataSource) {
    // Returns early only when the address matches and the held pointer's nullness agrees with the
    // argument, so a held pointer that no longer holds anything is reset even for the same
    // address.
    if (dataSource == m_dataSourceRaw && bool(m_dataSource) == bool(dataSource)) {
        return;
    }
    m_dataSourceRaw = dataSource;
    m_dataSource.reset(dataSource);
    m_dataSourceIsSeted = dataSource != nullptr;
    layout();
}

void PJControlBar::setDelegate(PJControlBarDelegate* delegate) {
    if (delegate == m_delegateRaw && bool(m_delegate) == bool(delegate)) {
        return;
    }
    m_delegateRaw = delegate;
    m_delegate.reset(delegate);
    m_delegateIsSeted = delegate != nullptr;
    layout();
}

void PJControlBar::reload() {
    layout();
}

// Only Button subviews count, in subview order, so positions follow the order in which layoutStep2
// added them.
QList<platform::Button*> PJControlBar::buttons() const {
    QList<platform::Button*> list;
    for (platform::View* view : m_contentView->subviews()) {
        if (auto* button = qobject_cast<platform::Button*>(view)) {
            list.append(button);
        }
    }
    return list;
}

int PJControlBar::numberOfCells() const {
    return int(buttons().size());
}

platform::Button* PJControlBar::cellAtIndex(int index) const {
    const QList<platform::Button*> list = buttons();
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

void PJControlBar::layout() {
    // Nothing is laid out until both a data source and a delegate have been set non-null.
    if (!m_dataSourceIsSeted || !m_delegateIsSeted) {
        return;
    }
    const QList<platform::Button*> old = buttons();
    if (old.isEmpty()) {
        layoutStep2();
        return;
    }
    // Set before the animations start, so the first finished report moves on to layoutStep2.
    m_replacing = true;
    for (platform::Button* button : old) {
        std::shared_ptr<PJLayerAnimation> animation = PJAnimation::zoomOutAnimation();
        animation->setName(kZoomOut);
        animation->setDelegate(this);
        PJLayerAnimation::addAnimationForKey(button, animation, kZoomOut);
    }
}

void PJControlBar::animationDidStopFinished(PJLayerAnimation* animation, bool finished) {
    // Every old button reports; the new buttons are laid out for the first report only.
    if (finished && animation && animation->name() == kZoomOut && m_replacing) {
        layoutStep2();
    }
}

void PJControlBar::layoutStep2() {
    // Cleared first, so the finished reports of the other old buttons do nothing.
    m_replacing = false;
    for (platform::Button* button : buttons()) {
        button->removeFromSuperview();
        button->deleteLater();
    }
    PJControlBarDataSource* source = m_dataSource.get();
    PJControlBarDelegate* delegate = m_delegate.get();
    if (!source || !delegate) {
        return;
    }
    // The source's callbacks may destroy the bar; the guarded pointer then stops the loop and no
    // zoom-in starts.
    QPointer<PJControlBar> self(this);
    const int count = source->controlBarNumberOfButtons(this);
    qreal y = 0;
    QList<platform::Button*> added;
    for (int i = 0; i < count && self; ++i) {
        platform::Button* button = source->controlBarCellAtIndex(this, i);
        if (!button || !self) {
            continue;
        }
        const qreal interval = delegate->controlBarIntervalForCellAtIndex(this, i);
        const qreal height = delegate->controlBarHeightForCellAtIndex(this, i);
        // With gaps of 10 and a height of 33, the first button spans y 10 to 43 and the second 53
        // to 86.
        button->setFrame(QRectF(0, y + interval, bounds().width(), height));
        y = button->frame().bottom();
        // A guarded pointer, so a press that arrives after the button is gone does nothing.
        QPointer<platform::Button> pressed(button);
        button->addTarget(
            this,
            [this, pressed] {
                if (pressed) {
                    buttonPressed(pressed);
                }
            },
            platform::ControlEvent::TouchUpInside);
        m_contentView->addSubview(button);
        added.append(button);
    }
    if (!self) {
        return;
    }
    for (platform::Button* button : added) {
        PJLayerAnimation::addAnimationForKey(button, PJAnimation::zoomInAnimation(), kZoomIn);
    }
}

void PJControlBar::buttonPressed(platform::Button* button) {
    // -1 when the button is no longer among the bar's buttons, for example after a rebuild.
    const int index = int(buttons().indexOf(button));
    if (index < 0) {
        return;
    }
    if (PJControlBarDelegate* delegate = m_delegate.get()) {
        delegate->controlBarDidSelectCellAtIndex(this, index);
    }
}

void PJControlBar::enbaleAllButtons(bool enable) {
    for (platform::Button* button : buttons()) {
        button->setEnabled(enable);
    }
}
