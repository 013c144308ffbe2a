// BorderButtonView: a rectangle outlined in red over a part of the screen, with a row of image
// buttons just below it (or above it when there is no room below). A pressed button tells the
// delegate this view's tag and the button's index. Only BorderView makes one, and no screen makes
// a BorderView; the photo browser answers its delegate operation. Main thread only.
#pragma once

#include <QImage>
#include <QList>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
}

class BorderButtonViewDelegate {
public:
    virtual ~BorderButtonViewDelegate() = default;
    virtual void buttonClickButtonIndex(int viewTag, int buttonIndex) {}
};

class BorderButtonView : public platform::View {
    Q_OBJECT
public:
    static constexpr qreal kButtonGap = 5;
    enum ButtonPosition { kButtonsAbove = 0, kButtonsBelow = 1 };

    BorderButtonView(const QRectF& frame, const QRectF& borderViewFrame,
                     const QList<QImage>& buttonImages, BorderButtonViewDelegate* delegate,
                     QObject* parent = nullptr);

    // The outlined rectangle, in the superview's coordinates: the view centres itself over it
    // within the superview's width, with the buttons below when they fit, else above.
    void setBorderViewFrame(const QRectF& rect);
    int buttonPosition() const { return m_buttonPosition; }
    platform::View* borderView() const { return m_borderView; }
    const QList<platform::Button*>& buttons() const { return m_buttons; }

private:
    QSizeF buttonRowSize() const;

    platform::View* m_borderView = nullptr;
    QList<platform::Button*> m_buttons;
    int m_buttonPosition = kButtonsBelow;
    platform::DelegatePointer<BorderButtonViewDelegate> m_delegate;
};
