// StarButton: the photo info form's rating control: a button showing zero to three stars. Each
// tap moves the rating on (0, 1, 2, 3, then 0 again) and tells the delegate. Main thread only.
#pragma once

#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
}

class StarButtonDelegate {
public:
    virtual ~StarButtonDelegate() = default;
    virtual void starClicked(int star) {}
};

class StarButton : public platform::View {
    Q_OBJECT
public:
    static constexpr int kStarCount = 4;

    explicit StarButton(const QRectF& frame = {}, QObject* parent = nullptr);

    // Makes the button filling the view, once; later calls do nothing.
    void initButton();
    platform::Button* button() const { return m_button; }

    int star() const { return m_star; }
    // The art follows the value; a value outside 0 to 3 shows none.
    void setStar(int star);
    StarButtonDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(StarButtonDelegate* delegate) { m_delegate.reset(delegate); }

    void buttonClicked();

private:
    platform::Button* m_button = nullptr;
    int m_star = 0;
    platform::DelegatePointer<StarButtonDelegate> m_delegate;
};
