// ModeSliderBar: the foot of the tool screens that switch between two modes and size their tool
// with a slider (distort, face-lift, eye zoom): a 60-point bar with two mode buttons and their
// captions, and a 44-point panel with a captioned slider that rests behind the bar and rises above
// it. It builds the views into the screen's root view, which owns them; the screen wires the
// actions and sets the buttons' art and the captions. Main thread only.
#pragma once

#include <QPointer>

#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

class ModeSliderBar {
public:
    static constexpr qreal kBarHeight = 60;
    static constexpr qreal kPanelHeight = 44;
    // The platform's default animation length.
    static constexpr double kPanelSlideSeconds = 0.2;

    ModeSliderBar() = default;
    // Adds the panel, then the bar over it, along the foot of `root`; the panel stands up.
    explicit ModeSliderBar(platform::View* root);

    platform::View* bar() const { return m_bar; }
    platform::Button* firstButton() const { return m_firstButton; }
    platform::Button* secondButton() const { return m_secondButton; }
    platform::Label* firstLabel() const { return m_firstLabel; }
    platform::Label* secondLabel() const { return m_secondLabel; }
    platform::View* panel() const { return m_panel; }
    platform::ImageView* panelBackground() const { return m_panelBackground; }
    platform::Label* sliderLabel() const { return m_sliderLabel; }
    platform::Slider* slider() const { return m_slider; }

    // The panel's background and the slider's thumb and tracks, from the theme.
    void loadArt() const;
    // Up, the panel holds the keys (platform::CoveringView); Escape runs `close`, the screen's
    // way back to its first mode.
    void holdPanel(std::function<void()> close) const;
    // The panel above the bar (up) or down behind it, animated over `seconds`, at once for 0.
    void movePanel(bool up, double seconds = kPanelSlideSeconds) const;

private:
    QPointer<platform::View> m_bar;
    QPointer<platform::Button> m_firstButton;
    QPointer<platform::Button> m_secondButton;
    QPointer<platform::Label> m_firstLabel;
    QPointer<platform::Label> m_secondLabel;
    QPointer<platform::View> m_panel;
    QPointer<platform::ImageView> m_panelBackground;
    QPointer<platform::Label> m_sliderLabel;
    QPointer<platform::Slider> m_slider;
};
