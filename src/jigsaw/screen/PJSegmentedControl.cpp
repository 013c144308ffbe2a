/*
 * Builds and runs the segment buttons from the stored titles and two picture lists. Each setter
 * stores its value and rebuilds through layout, skipping values that have not changed. layout
 * throws away the old buttons and makes one per title. A press comes back through btnPressed,
 * which disables the pressed button, enables the others, records its index and tells the delegate.
 * The selected picture is set for the Disabled and Highlighted states, so the disabled selected
 * segment shows it. setSelectedSegmentIndex only lays out; the delegate hears only about presses.
 */
#include "jigsaw/screen/PJSegmentedControl.h"

#include <QPointer>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

// The given frame is dropped; layout sets the size from the pictures.
PJSegmentedControl::PJSegmentedControl(const QRectF&, QObject* parent) : View(QRectF(), parent) {
    setBackgroundColor(QColor());
}

void PJSegmentedControl::setTitles(const QStringList& titles) {
    // Equal values return early, so setting the same list again does not rebuild the buttons.
    if (m_titles == titles) {
        return;
    }
    m_titles = titles;
    layout();
}

void PJSegmentedControl::setSelectedImages(const QList<QImage>& images) {
    if (m_selectedImages == images) {
        return;
    }
    m_selectedImages = images;
    layout();
}

void PJSegmentedControl::setnormalImages(const QList<QImage>& images) {
    if (m_normalImages == images) {
        return;
    }
    m_normalImages = images;
    layout();
}

void PJSegmentedControl::setSelectedSegmentIndex(int index) {
    if (index == m_selectedSegmentIndex) {
        return;
    }
    m_selectedSegmentIndex = index;
    layout();
}

void PJSegmentedControl::layout() {
    // The control is not rebuilt until all three lists and an index are set and the lists have the
    // same length. For example, two titles with three normal pictures return here, and the old
    // buttons stay.
    if (!m_titles || !m_selectedImages || !m_normalImages || m_selectedSegmentIndex == -1 ||
        m_titles->size() != m_selectedImages->size() ||
        m_titles->size() != m_normalImages->size()) {
        return;
    }
    // The old buttons are deleted later, not at once. A delegate may call setSelectedSegmentIndex,
    // and so layout, from inside a button's touch-down handler, and the pressed button must
    // outlive that call.
    for (platform::Button* button : std::as_const(m_buttons)) {
        button->removeFromSuperview();
        button->deleteLater();
    }
    m_buttons.clear();
    // The size starts again at zero and grows one segment at a time while the top-left corner
    // stays fixed.
    const QPointF origin = frame().topLeft();
    QSizeF size(0, 0);
    setFrame(QRectF(origin, size));
    for (qsizetype i = 0; i < m_titles->size(); ++i) {
        auto* button = new platform::Button(platform::ButtonType::Custom, QRectF(), this);
        button->setTitleForState(m_titles->at(i), platform::ControlState::Normal);
        const QImage selected = m_selectedImages->at(i);
        button->setBackgroundImageForState(platform::StretchableImage(selected),
                                           platform::ControlState::Disabled);
        button->setBackgroundImageForState(platform::StretchableImage(selected),
                                           platform::ControlState::Highlighted);
        const QImage normal = m_normalImages->at(i);
        button->setBackgroundImageForState(platform::StretchableImage(normal),
                                           platform::ControlState::Normal);
        button->titleLabel()->setFont(platform::Font::boldSystemFontOfSize(kTitleFontSize));
        // The guard makes a press that arrives after its button was deleted do nothing.
        QPointer<platform::Button> pressed(button);
        button->addTarget(
            this,
            [this, pressed] {
                if (pressed) {
                    btnPressed(pressed);
                }
            },
            platform::ControlEvent::TouchDown);
        // Each button is the size of its normal picture and sits right after the one before it,
        // and the control takes the last picture's height. For example, 60×30 and 70×30 pictures
        // put buttons at x 0 and 60 in a control 130×30.
        const QSizeF picture = normal.deviceIndependentSize();
        button->setFrame(QRectF(size.width(), 0, picture.width(), picture.height()));
        size = QSizeF(size.width() + picture.width(), picture.height());
        setFrame(QRectF(origin, size));
        // Only the selected segment is disabled, which both shows its selected picture and ignores
        // presses on it.
        button->setEnabled(i != m_selectedSegmentIndex);
        addSubview(button);
        m_buttons.append(button);
    }
}

void PJSegmentedControl::btnPressed(platform::Button* button) {
    // A button that is no longer in the list, for example one replaced by a later layout, is
    // ignored.
    const int index = int(m_buttons.indexOf(button));
    if (index < 0) {
        return;
    }
    for (platform::Button* other : std::as_const(m_buttons)) {
        if (other != button) {
            other->setEnabled(true);
        }
    }
    button->setEnabled(false);
    m_selectedSegmentIndex = index;
    // By this point the buttons and the index are already updated, so the delegate reads the new
    // selectedSegmentIndex.
    if (m_selectedSegmentIndex != -1) {
        if (PJSegmentedControlDelegate* delegate = m_delegate.get()) {
            delegate->thePJSegmentedControlValueChanged(this);
        }
    }
}
