/*
 * Builds a two-mode bar and its slider panel into a screen's root view, loads the panel's theme
 * art, and slides the panel between its place behind the bar and its place above it. The
 * constructor makes every view that the other methods use. The class holds each view through a
 * QPointer, so a view the root has destroyed reads as null.
 */
#include "factory/tools/ModeSliderBar.h"

#include "platform/ui/Animation.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The screens' interface files: the two buttons with their captions over the buttons' foot, and
// the slider with its caption on the panel.
constexpr QRectF kFirstButtonFrame{92, 5, 59, 51};
// Each caption takes its button's x and width, runs from y 35 to y 51, and so covers the lower
// part of a button that spans y 5 to 56.
constexpr QRectF kSecondButtonFrame{169, 5, 59, 51};
constexpr qreal kButtonLabelTop = 35;
constexpr qreal kButtonLabelHeight = 16;
constexpr qreal kButtonLabelFontSize = 11;
constexpr QRectF kSliderLabelFrame{12, 12, 70, 20};
constexpr QRectF kSliderFrame{84, 10, 222, 23};
constexpr qreal kSliderLabelFontSize = 13;
constexpr int kTrackLeftCap = 10;

// Fetches a named image from the shared theme manager.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

Label* whiteLabel(const QRectF& frame, const QFont& font) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(font);
    return label;
}

// The caption spans the button's full width, with its text centred.
Label* buttonLabel(const QRectF& buttonFrame) {
    Label* label = whiteLabel(
        QRectF(buttonFrame.x(), kButtonLabelTop, buttonFrame.width(), kButtonLabelHeight),
        Font::systemFontOfSize(kButtonLabelFontSize));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

}  // namespace

ModeSliderBar::ModeSliderBar(View* root) {
    const qreal height = root->bounds().height();
    const qreal width = root->bounds().width();

    // The panel starts directly above the bar. For a root 480 high, the panel's top is 480 - 60 -
    // 44 = 376 and the bar's top is 420. The panel is added to the root before the bar, so the bar
    // is drawn over it when it goes down. The flexible top margin keeps both views on the foot
    // when the root resizes.
    m_panel = new View(QRectF(0, height - kBarHeight - kPanelHeight, width, kPanelHeight));
    m_panel->setAutoresizingMask(View::FlexibleTopMargin);
    m_panelBackground = new ImageView(QRectF(0, 0, width, kPanelHeight));
    m_panel->addSubview(m_panelBackground);
    m_sliderLabel = whiteLabel(kSliderLabelFrame, Font::boldSystemFontOfSize(kSliderLabelFontSize));
    m_panel->addSubview(m_sliderLabel);
    m_slider = new Slider(kSliderFrame);
    m_panel->addSubview(m_slider);
    root->addSubview(m_panel);

    // The bar is added last, so it sits on top of the panel.
    m_bar = new View(QRectF(0, height - kBarHeight, width, kBarHeight));
    m_bar->setAutoresizingMask(View::FlexibleTopMargin);
    auto* barImageView = new ImageView(QRectF(0, 0, width, kBarHeight));
    barImageView->setImage(styled(QStringLiteral("fa_xgjt_bg")));
    m_bar->addSubview(barImageView);
    m_firstButton = new Button(kFirstButtonFrame);
    m_bar->addSubview(m_firstButton);
    m_secondButton = new Button(kSecondButtonFrame);
    m_bar->addSubview(m_secondButton);
    m_firstLabel = buttonLabel(kFirstButtonFrame);
    m_bar->addSubview(m_firstLabel);
    m_secondLabel = buttonLabel(kSecondButtonFrame);
    m_bar->addSubview(m_secondLabel);
    root->addSubview(m_bar);
}

void ModeSliderBar::loadArt() const {
    // Uses the views made by the constructor. Normal and highlighted states share one thumb image,
    // while each track has its own image for each state.
    m_panelBackground->setImage(styled(QStringLiteral("fa_xz_bg")));
    const QImage thumb = styled(QStringLiteral("fa_an_btn"));
    m_slider->setThumbImageForState(thumb, ControlState::Normal);
    m_slider->setThumbImageForState(thumb, ControlState::Highlighted);
    m_slider->setMinimumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_lt")), kTrackLeftCap), ControlState::Normal);
    m_slider->setMinimumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_ltxz")), kTrackLeftCap),
        ControlState::Highlighted);
    m_slider->setMaximumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_ht")), kTrackLeftCap), ControlState::Normal);
    m_slider->setMaximumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_htxz")), kTrackLeftCap),
        ControlState::Highlighted);
}

void ModeSliderBar::holdPanel(std::function<void()> close) const {
    // Hands the panel and the escape callback to CoveringView.
    CoveringView::hold(m_panel, std::move(close));
}

void ModeSliderBar::movePanel(bool up, double seconds) const {
    View* panel = m_panel;
    // Either view may already be destroyed along with the root, so the method does nothing then.
    if (!panel || !m_bar) {
        return;
    }
    // Key holding is set at once to match the new position, before any animation runs.
    CoveringView::setHolding(panel, up);
    const qreal barTop = m_bar->frame().top();
    QRectF target = panel->frame();
    // Going up, the panel's bottom meets the bar's top (420 - 44 = 376 in the example). Going
    // down, its top meets the bar's top, which leaves it hidden behind the bar.
    target.moveTop(up ? barTop - target.height() : barTop);
    if (seconds > 0) {
        // The animation captures the raw panel pointer and the target rectangle by value.
        Animation::animate(seconds, [panel, target] { panel->setFrame(target); });
    } else {
        panel->setFrame(target);
    }
}
