// FacWordEditBox: the word tool's editing box. Opening, it grows from the active line (turned as
// the line is) to a large dark box under a title bar, with the keyboard bar (Cancel, Done) riding
// on the keyboard; closing, it shrinks back onto the line and the bars go. The tool decides what
// the typed text does. Main thread only.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QTransform>

#include <functional>

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
class View;
}  // namespace platform
class FacWordViewController;

class FacWordEditBox {
public:
    // Builds the title bar and the keyboard bar into `root`; Cancel and Done call `tool`.
    void build(FacWordViewController* tool, platform::View* root);
    void loadImages();
    // Makes the text view (hidden) in `screen`, telling `delegate` when editing begins.
    void buildTextView(platform::View* screen, FacWordViewController* delegate);
    // Opens the box over `label` in `screen` and raises the keyboard.
    void open(platform::Label* label, platform::View* screen);
    // The keyboard bar rides up with the keyboard; `done` runs once it is there.
    void riseWithKeyboard(const std::function<void()>& done);
    // Shrinks the box back onto its line; `done` runs once it is hidden again.
    void close(const std::function<void()>& done);
    bool isOpen() const;

    QPointer<platform::View> editWordTopBarBGView;
    QPointer<platform::ImageView> editWordTopBarBGImageView;
    QPointer<platform::Label> editWordTopBarTitle;
    QPointer<platform::View> editKeyBoardBGView;
    QPointer<platform::ImageView> editKeyBoardBGImageView;
    QPointer<platform::Button> addCancelButton;
    QPointer<platform::Button> addDoneButton;
    QPointer<platform::TextView> editTextView;

private:
    QRectF m_currentLableRect;
    QTransform m_currentLableTrans;
};
