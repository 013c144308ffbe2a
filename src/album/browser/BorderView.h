// BorderView: holds one BorderButtonView (made with the same arguments, and tagged as it) and
// hides itself when a touch begins or ends outside the outlined rectangle. No screen makes one.
// Main thread only.
#pragma once

#include "album/browser/BorderButtonView.h"

class BorderView : public platform::View {
    Q_OBJECT
public:
    BorderView(const QRectF& frame, const QRectF& borderViewFrame,
               const QList<QImage>& buttonImages, BorderButtonViewDelegate* delegate, int tag = 0,
               QObject* parent = nullptr);

    BorderButtonView* buttonView() const { return m_buttonView; }

    void touchesBegan(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;

private:
    void hideWhenOutside(const platform::TouchList& touches);

    BorderButtonView* m_buttonView = nullptr;
};
