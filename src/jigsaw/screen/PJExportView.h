// PJExportView: the collage's export popover, a card with three exits for the collage (the system
// photo album, one of the application's albums, sharing) and Cancel. It has a fixed place on the
// collage screen and ignores the frame it is given; the buttons only tell the delegate. While it
// shows it holds the keys (a key layer), Escape standing for Cancel. Main thread only.
#pragma once

#include "jigsaw/screen/PJExportViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class PJExportView : public platform::View {
    Q_OBJECT
public:
    static constexpr QRectF kFrame{23, 47, 273, 333};

    explicit PJExportView(const QRectF& frame = {}, QObject* parent = nullptr);

    PJExportViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PJExportViewDelegate* delegate) { m_delegate.reset(delegate); }

    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* saveButton() const { return m_saveButton; }
    platform::Button* saveToDocButton() const { return m_saveToDocButton; }
    platform::Button* shareButton() const { return m_shareButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

    void btn1Pressed();
    void btn2Pressed();
    void btn3Pressed();
    void btn4Pressed();

private:
    platform::Label* m_titleLabel = nullptr;
    platform::Button* m_saveButton = nullptr;
    platform::Button* m_saveToDocButton = nullptr;
    platform::Button* m_shareButton = nullptr;
    platform::Button* m_cancelButton = nullptr;
    platform::DelegatePointer<PJExportViewDelegate> m_delegate;
};
