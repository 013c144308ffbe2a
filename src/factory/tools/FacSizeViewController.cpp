/*
 * Runs the size tool's screen: it builds a vertical zoom slider, two panels that slide in a
 * clipped bottom view (free width and height sliders with a keep-ratio toggle, and a 2 x 2 grid of
 * preset widths), and two tabs that swap those panels. The chosen size lives in m_imgWidth and
 * m_imgHeight. Each action updates them, refreshes the labels and reframes the photo view to that
 * size times m_zoomTimes. saveCurrentSizeImage later redraws the view's image at renderedSize of
 * that size. viewDidLoad's call order matters: the sliders must exist before showSizeSlider and
 * refreshSizeLabels, and m_constrainRate must be set before buildConstrainView writes the preset
 * captions.
 */
#include "factory/tools/FacSizeViewController.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "factory/editor/FacImageView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

constexpr double kPanelSeconds = 0.3;
constexpr double kKnobSeconds = 0.1;
// The point placeImageView centres the photo on, whatever its displayed size.
constexpr QPointF kImageCenter{160, 250};
// The two panels, 320 x 120, inside the bottom view; where they slide out to and in from.
constexpr qreal kPanelWidth = 320;
constexpr qreal kPanelHeight = 120;
// A 120-high panel at y 124 lies wholly below the 120-high clipped bottom view, so it is hidden;
// leaving panels go here and the adjust panel starts here.
constexpr qreal kPanelOutY = 124;
// The constrain panel starts lower still, so it travels 164 rather than 124 in the same 0.3 s.
constexpr qreal kPanelInStartY = 164;
// The keep-ratio knob: x 245 on, 200 off.
constexpr qreal kKnobOnX = 245;
constexpr qreal kKnobOffX = 200;
// The knob starts at the on position, matching m_isSynScail's initial true; 47 wide, it ends at
// 292 when on and 247 when off, inside the 200..292 track.
constexpr QRectF kKnob{kKnobOnX, 92, 47, 23};
constexpr QRectF kSwitchBack{kKnobOffX, 92, 92, 23};
// The free panel's rows.
constexpr qreal kRowLabelX = 10;
constexpr qreal kRowLabelWidth = 58;
constexpr qreal kSliderX = 70;
constexpr qreal kSliderWidth = 186;
constexpr qreal kValueX = 262;
constexpr qreal kValueWidth = 52;
constexpr qreal kWidthRowY = 14;
constexpr qreal kHeightRowY = 52;
constexpr qreal kRowHeight = 23;
// The preset panel: a 2 x 2 grid of preset buttons.
constexpr qreal kPresetWidth = 146;
constexpr qreal kPresetHeight = 44;
// Grid order is top-left, top-right, bottom-left, bottom-right; kPresetWidths, kPresetSizeNames
// and the button tags 101..104 follow the same order.
constexpr QPointF kPresetOrigins[4] = {{10, 12}, {164, 12}, {10, 64}, {164, 64}};
constexpr int kPresetWidths[4] = {100, 200, 320, 640};
constexpr const char* kPresetSizeNames[4] = {"FacSizeBtn_Small", "FacSizeBtn_Medium",
                                             "FacSizeBtn_Big", "FacSizeBtn_Large"};
// The tab buttons on the band at the top right, under the top bar.
constexpr QRectF kTopRightBand{150, 64, 170, 34};
constexpr QRectF kAdjustTab{156, 66, 80, 30};
constexpr QRectF kConstrainTab{238, 66, 80, 30};
// The vertical zoom slider along the right edge.
constexpr QRectF kZoomTitle{270, 106, 50, 16};
constexpr QRectF kZoomBack{282, 124, 34, 196};
constexpr qreal kZoomSliderLength = 176;
constexpr QPointF kZoomSliderCenter{299, 222};
constexpr QRectF kZoomValue{270, 322, 50, 16};
constexpr float kZoomMinimum = 1;
constexpr float kZoomMaximum = 100;
constexpr qreal kSmallFont = 12;

// Looks up a themed image by name through the shared style manager.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Labels ignore touches, so where one shares a frame with a button (tabs, presets) presses reach
// the button beneath.
Label* makeLabel(const QRectF& frame, const QString& text, TextAlignment alignment) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(kSmallFont));
    label->setTextAlignment(alignment);
    label->setText(text);
    label->setUserInteractionEnabled(false);
    return label;
}

// Both size sliders share one look, with separate track images for the normal and highlighted
// states.
Slider* makeSizeSlider(const QRectF& frame) {
    auto* slider = new Slider(frame);
    slider->setThumbImageForState(styled(QStringLiteral("fa_an_btn")), ControlState::Normal);
    slider->setMinimumTrackImageForState(StretchableImage(styled(QStringLiteral("fa_lt")), 10, 0),
                                         ControlState::Normal);
    slider->setMinimumTrackImageForState(StretchableImage(styled(QStringLiteral("fa_ltxz")), 10, 0),
                                         ControlState::Highlighted);
    slider->setMaximumTrackImageForState(StretchableImage(styled(QStringLiteral("fa_ht")), 10, 0),
                                         ControlState::Normal);
    slider->setMaximumTrackImageForState(StretchableImage(styled(QStringLiteral("fa_htxz")), 10, 0),
                                         ControlState::Highlighted);
    return slider;
}

}  // namespace

// Example: 800 x 400 gives longer 800, which is above 600, so the long range is 120..1200 at 800.
// The ratio 0.5 gives the short range 60..600 at 400, returned as {width, height}. The bands meet:
// at 600, 0.2 L..2 L is 120..1200, and at 1200, 0.1 L..L is also 120..1200.
FacSizeViewController::SliderRanges FacSizeViewController::sliderRangesForSize(double width,
                                                                               double height) {
    // Equal sides count height as the longer, which is harmless since the ratio is then 1 and both
    // ranges match.
    const bool widthLonger = width > height;
    const double longer = widthLonger ? width : height;
    const double shorter = widthLonger ? height : width;
    SliderRange l;
    if (longer >= 1200) {
        l = {static_cast<float>(0.1 * longer), static_cast<float>(longer), 0};
    } else if (longer > 600) {
        l = {120, 1200, 0};
    } else {
        l = {static_cast<float>(0.2 * longer), static_cast<float>(2 * longer), 0};
    }
    l.value = static_cast<float>(longer);
    // A zero-size picture gives ratio 0 instead of dividing by zero; the else branch then yields
    // {0, 0, 0} for both sliders.
    const double ratio = longer > 0 ? shorter / longer : 0;
    const SliderRange s{static_cast<float>(l.minimum * ratio),
                        static_cast<float>(l.maximum * ratio), static_cast<float>(l.value * ratio)};
    return widthLonger ? SliderRanges{l, s} : SliderRanges{s, l};
}

// Each side is rounded to the nearest integer and floored at 1: 99.5 gives 100, 0.4 gives 1, and
// NaN or infinity gives 1.
QSize FacSizeViewController::renderedSize(double width, double height) {
    const auto whole = [](double side) {
        return std::isfinite(side) ? std::max(1, static_cast<int>(std::lround(side))) : 1;
    };
    return {whole(width), whole(height)};
}

FacSizeViewController::FacSizeViewController(QObject* parent) : FactorySubViewController(parent) {}

Button* FacSizeViewController::contrainButton(int index) const {
    // The index is 1-based; outside 1..4 it returns null, and it also returns null once the button
    // has been destroyed, since the QPointer clears.
    return index >= 1 && index <= 4 ? m_contrainButtons[index - 1].data() : nullptr;
}

Label* FacSizeViewController::constrainLabel(int index) const {
    return index >= 1 && index <= 4 ? m_constrainLabels[index - 1].data() : nullptr;
}

void FacSizeViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("SizeControllerTitle")));
    // Without an image the picture is null, so its size is 0 and the guards below fall back to
    // zoom 1, ratio 1 and size 0.
    const QImage picture = image() ? image()->modifyImage() : QImage();
    currentImageView()->setImage(picture);
    view()->addSubview(currentImageView());
    view()->sendSubviewToBack(currentImageView());

    const QSizeF pictureSize = picture.deviceIndependentSize();
    // The starting zoom is the scale that fits the photo's width to the view: a 320-wide view over
    // a 640-wide photo gives 0.5, shown as 50 on the zoom slider.
    m_zoomTimes =
        pictureSize.width() > 0 ? currentImageView()->bounds().width() / pictureSize.width() : 1;
    m_imgWidth = pictureSize.width();
    m_imgHeight = pictureSize.height();

    // The panels live in a clipped bottom view along the screen's foot.
    const qreal viewHeight = view()->bounds().height();
    // A 320 x 120 strip at the foot; FlexibleTopMargin keeps it at the bottom if the root's height
    // changes, and clipping hides panels parked below it.
    auto* bottom = new View(QRectF(0, viewHeight - kPanelHeight, kPanelWidth, kPanelHeight));
    bottom->setClipsToBounds(true);
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    view()->addSubview(bottom);
    setBottomView(bottom);

    buildZoomControls();
    buildAdjustView();
    showSizeSlider();
    refreshSizeLabels();
    // Width over height, used by the sliders while keep-ratio is on; switchScailType replaces it
    // later.
    m_whRatio = m_imgHeight > 0 ? m_imgWidth / m_imgHeight : 1;
    m_isSynScail = true;
    // Height over width, fixed from here on: 800 x 600 gives 0.75, so the 320 preset reads
    // 320×240.
    m_constrainRate = m_imgWidth > 0 ? m_imgHeight / m_imgWidth : 1;
    buildConstrainView();
    showBackground();
    buildTabs();
    // The constrain panel has no superview yet, so slidePanels skips the leaving animation and the
    // adjust panel rises from y 124 with no delay.
    showAdjustView();
}

void FacSizeViewController::buildZoomControls() {
    m_zoomBackImageView = new ImageView(kZoomBack);
    m_zoomBackImageView->setImage(styled(QStringLiteral("FacSize/fa_dxjm_bc_bg")));
    view()->addSubview(m_zoomBackImageView);
    m_zoomCoverImageView = new ImageView(kZoomBack);
    m_zoomCoverImageView->setImage(styled(QStringLiteral("FacSize/fa_dxjm_bc")));
    m_zoomCoverImageView->setUserInteractionEnabled(false);

    m_zoomSlider = new Slider(QRectF(0, 0, kZoomSliderLength, Slider::kDefaultHeight));
    m_zoomSlider->setCenter(kZoomSliderCenter);
    m_zoomSlider->setMinimumValue(kZoomMinimum);
    m_zoomSlider->setMaximumValue(kZoomMaximum);
    // The slider opens at the fit zoom in percent.
    m_zoomSlider->setValue(static_cast<float>(100 * m_zoomTimes));
    // Vertical: up is more zoom.
    m_zoomSlider->setViewTransform(QTransform().rotateRadians(-std::numbers::pi / 2));
    const QImage knob = styled(QStringLiteral("FacSize/fa_dxjm_jb"));
    m_zoomSlider->setThumbImageForState(knob, ControlState::Normal);
    m_zoomSlider->setThumbImageForState(knob, ControlState::Highlighted);
    const StretchableImage track(
        PublicStyleManager::sharedPublicStyleManager().getCommonImage(QStringLiteral("barnull")),
        20, 0);
    m_zoomSlider->setMinimumTrackImageForState(track, ControlState::Normal);
    m_zoomSlider->setMaximumTrackImageForState(track, ControlState::Normal);
    // The lambda captures the raw slider pointer taken here and passes it to changeZoomSlider on
    // each value change.
    Slider* zoom = m_zoomSlider;
    m_zoomSlider->addTarget(
        this, [this, zoom] { changeZoomSlider(zoom); }, ControlEvent::ValueChanged);
    view()->addSubview(m_zoomSlider);
    // The cover is added after the slider so it draws on top; touches are off on it, so drags
    // still reach the slider.
    view()->addSubview(m_zoomCoverImageView);

    m_zoomTitleLabel = makeLabel(kZoomTitle, localizedString(QStringLiteral("FacSizeBtn_Zoom")),
                                 TextAlignment::Center);
    view()->addSubview(m_zoomTitleLabel);
    m_zoomLabel = makeLabel(kZoomValue, QString(), TextAlignment::Center);
    view()->addSubview(m_zoomLabel);
    refreshZoomLabel();
}

void FacSizeViewController::buildAdjustView() {
    // The panel is created at the parked position, so its first slide in starts below the visible
    // strip.
    m_adjustView = new View(QRectF(0, kPanelOutY, kPanelWidth, kPanelHeight));
    m_adjustView->setParent(this);  // kept while out of the view tree
    m_adjustBackImageView = new ImageView(QRectF(0, 0, kPanelWidth, kPanelHeight));
    m_adjustBackImageView->setImage(styled(QStringLiteral("FacSize/fa_dxjm_bg")));
    m_adjustView->addSubview(m_adjustBackImageView);

    m_widthStrLabel =
        makeLabel(QRectF(kRowLabelX, kWidthRowY, kRowLabelWidth, kRowHeight),
                  localizedString(QStringLiteral("FacSize_WidthStr")), TextAlignment::Left);
    m_heightStrLabel =
        makeLabel(QRectF(kRowLabelX, kHeightRowY, kRowLabelWidth, kRowHeight),
                  localizedString(QStringLiteral("FacSizeBtn_HeightStr")), TextAlignment::Left);
    m_widthSlider = makeSizeSlider(QRectF(kSliderX, kWidthRowY, kSliderWidth, kRowHeight));
    m_heightSlider = makeSizeSlider(QRectF(kSliderX, kHeightRowY, kSliderWidth, kRowHeight));
    m_widthLabel = makeLabel(QRectF(kValueX, kWidthRowY, kValueWidth, kRowHeight), QString(),
                             TextAlignment::Center);
    m_heightLabel = makeLabel(QRectF(kValueX, kHeightRowY, kValueWidth, kRowHeight), QString(),
                              TextAlignment::Center);
    Slider* width = m_widthSlider;
    Slider* height = m_heightSlider;
    m_widthSlider->addTarget(
        this, [this, width] { slideWidth(width); }, ControlEvent::ValueChanged);
    m_heightSlider->addTarget(
        this, [this, height] { slideHeight(height); }, ControlEvent::ValueChanged);

    // The caption runs from the row labels' x up to 6 px before the switch track.
    m_scaleProportionallyLabel = makeLabel(
        QRectF(kRowLabelX, kKnob.y(), kKnobOffX - kRowLabelX - 6, kKnob.height()),
        localizedString(QStringLiteral("FacSizeBtn_ScaleProportionally")), TextAlignment::Left);
    m_switchBackImageView = new ImageView(kSwitchBack);
    m_switchBackImageView->setImage(styled(QStringLiteral("FacSize/fa_dxjm_kg_bg")));
    m_switchCoverImageView = new ImageView(kKnob);
    m_switchCoverImageView->setImage(styled(QStringLiteral("FacSize/fa_dxjm_kg_btn")));
    // An invisible button over the whole track takes the presses; the knob image only shows the
    // state.
    m_scaleSwitchButton = new Button(kSwitchBack);
    Button* toggle = m_scaleSwitchButton;
    m_scaleSwitchButton->addTarget(
        this, [this, toggle] { switchScailType(toggle); }, ControlEvent::TouchUpInside);

    // The add order sets the stacking: the switch button goes last so it lies above the knob and
    // track images.
    for (View* part : std::initializer_list<View*>{
             m_widthStrLabel, m_heightStrLabel, m_widthSlider, m_heightSlider, m_widthLabel,
             m_heightLabel, m_scaleProportionallyLabel, m_switchBackImageView,
             m_switchCoverImageView, m_scaleSwitchButton}) {
        m_adjustView->addSubview(part);
    }
}

void FacSizeViewController::buildConstrainView() {
    // Parked at the lower start y; showConstrainView slides it in from there.
    m_constrainView = new View(QRectF(0, kPanelInStartY, kPanelWidth, kPanelHeight));
    m_constrainView->setParent(this);  // kept while out of the view tree
    m_constrainBackImageView = new ImageView(QRectF(0, 0, kPanelWidth, kPanelHeight));
    m_constrainBackImageView->setImage(styled(QStringLiteral("FacSize/fa_dxjm_bg")));
    m_constrainView->addSubview(m_constrainBackImageView);
    for (int i = 0; i < 4; ++i) {
        const QRectF frame(kPresetOrigins[i], QSizeF(kPresetWidth, kPresetHeight));
        auto* button = new Button(frame);
        // Tags 101..104 are what constrainSize reads to pick the preset width.
        button->setTag(101 + i);
        button->addTarget(
            this, [this, button] { constrainSize(button); }, ControlEvent::TouchUpInside);
        m_constrainView->addSubview(button);
        m_contrainButtons[i] = button;
        const int width = kPresetWidths[i];
        // The caption's height is truncated to an int: rate 0.75 and width 100 give "100×75".
        const QString text = QStringLiteral("%1×%2 %3")
                                 .arg(width)
                                 .arg(static_cast<int>(width * m_constrainRate))
                                 .arg(localizedString(QString::fromLatin1(kPresetSizeNames[i])));
        // Added after its button with the same frame, so it draws over the button while presses
        // pass through to it.
        m_constrainLabels[i] = makeLabel(frame, text, TextAlignment::Center);
        m_constrainView->addSubview(m_constrainLabels[i]);
    }
}

void FacSizeViewController::buildTabs() {
    m_topRightImageView = new ImageView(kTopRightBand);
    m_topRightImageView->setImage(styled(QStringLiteral("fa_bt_bg2")));
    view()->addSubview(m_topRightImageView);
    m_adjustButton = new Button(kAdjustTab);
    m_adjustButton->setImageForState(styled(QStringLiteral("FacSize/fa_dxjm_qhcc_btn")),
                                     ControlState::Normal);
    const QImage adjustOn = styled(QStringLiteral("FacSize/fa_dxjm_qhcc_btn1"));
    // The current tab is kept disabled, so its disabled image is the selected look;
    // setAdjustsImageWhenDisabled(false) keeps that look undimmed.
    m_adjustButton->setImageForState(adjustOn, ControlState::Disabled);
    m_adjustButton->setImageForState(adjustOn, ControlState::Highlighted);
    m_adjustButton->setAdjustsImageWhenDisabled(false);
    m_adjustButton->addTarget(
        this, [this] { showAdjustView(); }, ControlEvent::TouchUpInside);
    m_constrainButton = new Button(kConstrainTab);
    m_constrainButton->setImageForState(styled(QStringLiteral("FacSize/fa_dxjm_dbl_btn")),
                                        ControlState::Normal);
    const QImage constrainOn = styled(QStringLiteral("FacSize/fa_dxjm_dbl_btn1"));
    m_constrainButton->setImageForState(constrainOn, ControlState::Disabled);
    m_constrainButton->setImageForState(constrainOn, ControlState::Highlighted);
    m_constrainButton->setAdjustsImageWhenDisabled(false);
    m_constrainButton->addTarget(
        this, [this] { showConstrainView(); }, ControlEvent::TouchUpInside);
    view()->addSubview(m_adjustButton);
    view()->addSubview(m_constrainButton);
    m_ajustBtnLabel = makeLabel(kAdjustTab, localizedString(QStringLiteral("FacSizeBtn_Ajust")),
                                TextAlignment::Center);
    m_constrainBtnLabel =
        makeLabel(kConstrainTab, localizedString(QStringLiteral("FacSizeBtn_Constrain")),
                  TextAlignment::Center);
    view()->addSubview(m_ajustBtnLabel);
    view()->addSubview(m_constrainBtnLabel);
}

void FacSizeViewController::showSizeSlider() {
    // Applies ranges computed from the current m_imgWidth and m_imgHeight; each slider gets
    // minimum and maximum before its value.
    const SliderRanges ranges = sliderRangesForSize(m_imgWidth, m_imgHeight);
    const auto apply = [](Slider* slider, const SliderRange& range) {
        slider->setMinimumValue(range.minimum);
        slider->setMaximumValue(range.maximum);
        slider->setValue(range.value);
    };
    apply(m_widthSlider, ranges.width);
    apply(m_heightSlider, ranges.height);
}

void FacSizeViewController::refreshSizeLabels() {
    // The labels truncate toward zero, so a width of 239.9 reads 239.
    m_widthLabel->setText(QString::number(static_cast<int>(m_imgWidth)));
    m_heightLabel->setText(QString::number(static_cast<int>(m_imgHeight)));
}

void FacSizeViewController::refreshZoomLabel() {
    m_zoomLabel->setText(QStringLiteral("%1%").arg(static_cast<int>(m_zoomSlider->value())));
}

void FacSizeViewController::placeImageView() {
    // Example: 640 x 480 at zoom 0.5 gives a 320 x 240 frame at (0, 130), centred on (160, 250).
    const qreal width = m_imgWidth * m_zoomTimes;
    const qreal height = m_imgHeight * m_zoomTimes;
    currentImageView()->setFrame(
        QRectF(kImageCenter.x() - width / 2, kImageCenter.y() - height / 2, width, height));
}

// Any size edit flags the shared image as changed and enables saving.
void FacSizeViewController::markChanged() {
    if (image()) {
        image()->setImageHaveChanged(true);
    }
    enableSaveButton();
}

void FacSizeViewController::slideWidth(Slider* slider) {
    markChanged();
    // With keep-ratio on, height follows width / ratio: at ratio 2, a width of 600 sets height
    // 300. m_imgHeight then reads back whatever value the slider holds after setValue.
    if (m_isSynScail && m_whRatio > 0) {
        m_heightSlider->setValue(static_cast<float>(slider->value() / m_whRatio));
        m_imgHeight = m_heightSlider->value();
    }
    m_imgWidth = slider->value();
    refreshSizeLabels();
    placeImageView();
}

void FacSizeViewController::slideHeight(Slider* slider) {
    markChanged();
    m_imgHeight = slider->value();
    if (m_isSynScail) {
        // With keep-ratio on, width follows height × ratio: a height of 300 at ratio 2 sets width
        // 600.
        m_widthSlider->setValue(static_cast<float>(slider->value() * m_whRatio));
        m_imgWidth = m_widthSlider->value();
    }
    refreshSizeLabels();
    placeImageView();
}

void FacSizeViewController::switchScailType(Control* sender) {
    Q_UNUSED(sender);
    // The ratio is refreshed on every toggle, on or off, from the slider values rather than
    // m_imgWidth and m_imgHeight; a zero height slider keeps the old ratio.
    m_isSynScail = !m_isSynScail;
    // The ratio of the moment, not the one at opening.
    if (m_heightSlider->value() > 0) {
        m_whRatio = static_cast<double>(m_widthSlider->value()) / m_heightSlider->value();
    }
    ImageView* knob = m_switchCoverImageView;
    const QRectF frame(m_isSynScail ? kKnobOnX : kKnobOffX, kKnob.y(), kKnob.width(),
                       kKnob.height());
    // The knob slides to x 245 when keep-ratio is on and to x 200 when it is off, over 0.1 s.
    Animation::animate(kKnobSeconds, [knob, frame] { knob->setFrame(frame); });
}

void FacSizeViewController::constrainSize(Button* sender) {
    const QImage mark = styled(QStringLiteral("FacSize/fa_dxjm_btn"));
    // Every preset loses its mark first, so only the pressed one shows it afterward.
    for (const QPointer<Button>& button : m_contrainButtons) {
        if (button) {
            button->setImageForState(QImage(), ControlState::Normal);
        }
    }
    sender->setImageForState(mark, ControlState::Normal);
    markChanged();
    // Tags 101, 102 and 103 map to 100, 200 and 320; any other tag, 104 included, falls back to
    // 640.
    int width = kPresetWidths[3];
    for (int i = 0; i < 3; ++i) {
        if (sender->tag() == 101 + i) {
            width = kPresetWidths[i];
        }
    }
    // Unlike the caption, the height here is not truncated: tag 102 at rate 0.75 gives 200 x 150.
    const float height = static_cast<float>(width * m_constrainRate);
    m_imgWidth = width;
    m_imgHeight = height;
    placeImageView();
    // The sliders show the nearest value of their ranges; the chosen size stands regardless.
    m_widthSlider->setValue(static_cast<float>(width));
    m_heightSlider->setValue(height);
    refreshSizeLabels();
}

void FacSizeViewController::changeZoomSlider(Slider* slider) {
    // Display only: a value of 50 gives 0.5 and reframes the view, while m_imgWidth and
    // m_imgHeight, and so the saved size, stay unchanged.
    m_zoomTimes = slider->value() / 100.0;
    m_zoomLabel->setText(QStringLiteral("%1%").arg(static_cast<int>(m_zoomTimes * 100)));
    placeImageView();
}

void FacSizeViewController::slidePanels(View* leaving, View* arriving, qreal arrivingStartY) {
    double wait = 0;
    // A panel without a superview (the first call) has nothing to slide out, so the arriving panel
    // moves at once.
    if (leaving && leaving->superview()) {
        const QRectF out(0, kPanelOutY, kPanelWidth, kPanelHeight);
        // The completion checks this guarded pointer, so a panel destroyed during the slide is not
        // touched.
        const QPointer<View> gone(leaving);
        Animation::animate(
            kPanelSeconds, [leaving, out] { leaving->setFrame(out); },
            [gone](bool) {
                if (gone) {
                    gone->removeFromSuperview();
                }
            });
        // The arriving slide is delayed by this much, so it starts only after the leaving panel
        // has gone.
        wait = kPanelSeconds;
    }
    bottomView()->addSubview(arriving);
    // Sent to the back so the leaving panel stays drawn over it while sliding out.
    bottomView()->sendSubviewToBack(arriving);
    // Placed at its start y below the clipped strip before animating up to y 0.
    arriving->setFrame(QRectF(0, arrivingStartY, kPanelWidth, kPanelHeight));
    const QRectF in(0, 0, kPanelWidth, kPanelHeight);
    Animation::animate(
        kPanelSeconds, [arriving, in] { arriving->setFrame(in); }, {}, Animation::Curve::EaseInOut,
        wait);
}

void FacSizeViewController::showConstrainView() {
    // The tab for the shown panel is disabled, so pressing it again does nothing.
    m_adjustButton->setEnabled(true);
    m_constrainButton->setEnabled(false);
    slidePanels(m_adjustView, m_constrainView, kPanelInStartY);
}

void FacSizeViewController::showAdjustView() {
    m_adjustButton->setEnabled(false);
    m_constrainButton->setEnabled(true);
    // The adjust panel comes in from y 124, the same y leaving panels go to.
    slidePanels(m_constrainView, m_adjustView, kPanelOutY);
}

void FacSizeViewController::removeAdjustView() {
    m_adjustView->removeFromSuperview();
}

void FacSizeViewController::removeConstrainView() {
    m_constrainView->removeFromSuperview();
}

void FacSizeViewController::saveCurrentSizeImage() {
    // Returns without change when there is no image or the view holds none.
    if (!image()) {
        return;
    }
    const QImage picture = currentImageView()->image();
    if (picture.isNull()) {
        return;
    }
    // Example: a 640 x 480 photo after the 200 preset at rate 0.75 renders to 200 x 150.
    const QSize size = renderedSize(m_imgWidth, m_imgHeight);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The view's image is scaled, smoothly, to fill the whole new canvas; the canvas is
        // transparent first, so any transparency in the image is kept.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
    }
    image()->setModifyImage(result);
}

void FacSizeViewController::saveCurrentImage() {
    // Applying the tool means saving at the chosen size.
    saveCurrentSizeImage();
}

void FacSizeViewController::resetCurrentImageView() {
    FactorySubViewController::resetCurrentImageView();
    // Without an image the current size is kept; otherwise the size is re-read from the reset
    // image.
    const QSizeF pictureSize =
        image() ? image()->modifyImage().deviceIndependentSize() : QSizeF(m_imgWidth, m_imgHeight);
    m_imgWidth = pictureSize.width();
    m_imgHeight = pictureSize.height();
    refreshSizeLabels();
    // Only the values are set; the slider ranges stay as showSizeSlider set them when the tool
    // opened.
    m_widthSlider->setValue(static_cast<float>(m_imgWidth));
    m_heightSlider->setValue(static_cast<float>(m_imgHeight));
    m_zoomTimes =
        pictureSize.width() > 0 ? startImageFrame().width() / pictureSize.width() : m_zoomTimes;
    m_zoomSlider->setValue(static_cast<float>(100 * m_zoomTimes));
    refreshZoomLabel();
}
