/*
 * Runs the brightness tool screen. Saturation, brightness and contrast sit on one panel and three
 * colour-balance sliders on another, and both panels slide up from behind a bottom bar.
 * viewDidLoad builds the views, then a deferred loadImage makes the HSV copy of the preview that
 * every pass reads. Slider values go into m_settings, and releasing a slider starts a background
 * pass, one at a time. A pass's end shows its result only if m_generation is unchanged, and starts
 * another pass when the settings moved meanwhile. Reset and leaving bump m_generation so that late
 * results are dropped; saveCurrentImage applies the final settings to the full working picture.
 */
#include "factory/tools/FacBrightnessViewController.h"

#include <QTimer>

#include "factory/editor/FacImageView.h"
#include "factory/tools/TouchBeganTapView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

constexpr double kPanelSeconds = 0.2;
constexpr double kSliderSeconds = 0.3;
// The bottom bar with the two panel buttons, over the base's bottom background.
constexpr qreal kBottomBarHeight = 60;
constexpr QRectF kSaturationButton{64, 4, 64, 40};
constexpr QRectF kColourButton{192, 4, 64, 40};
constexpr qreal kButtonLabelTop = 42;
constexpr qreal kButtonLabelHeight = 16;
// The panels: three rows of 36 points.
constexpr qreal kPanelWidth = 320;
constexpr qreal kPanelHeight = 120;
constexpr qreal kRowTop = 8;
constexpr qreal kRowStep = 36;
constexpr qreal kRowHeight = 23;
constexpr QRectF kTitleColumn{8, 0, 70, kRowHeight};
constexpr QRectF kSliderColumn{80, 0, 180, kRowHeight};
constexpr QRectF kValueColumn{262, 0, 50, kRowHeight};
constexpr QRectF kLeftColumn{4, 0, 72, kRowHeight};
constexpr QRectF kRightColumn{264, 0, 52, kRowHeight};
constexpr qreal kFontSize = 12;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Row r's top is 8 + 36 r, so the rows start at 8, 44 and 80 inside the 120-point panel.
QRectF inRow(const QRectF& column, int row) {
    return column.translated(0, kRowTop + kRowStep * row);
}

Label* makeLabel(const QRectF& frame, const QString& key, TextAlignment alignment) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(kFontSize));
    label->setTextAlignment(alignment);
    label->setAdjustsFontSizeToFitWidth(true);
    // An empty key leaves the label blank, as the value readouts start; they get their text from
    // the slider later.
    if (!key.isEmpty()) {
        label->setText(localizedString(key));
    }
    label->setUserInteractionEnabled(false);
    return label;
}

Slider* makeSlider(const QRectF& frame) {
    auto* slider = new Slider(frame);
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    // Every slider runs from 0 to 1 and starts at the neutral setting; resetCurrentImageView
    // returns them there.
    slider->setValue(BrightnessSettings::kNeutral);
    return slider;
}

}  // namespace

FacBrightnessViewController::FacBrightnessViewController(QObject* parent)
    : FactorySubViewController(parent) {}

FacBrightnessViewController::~FacBrightnessViewController() {
    // A running pass only reads its own copy of the picture; it is told to stop and its result
    // is dropped with this screen.
    if (m_pass) {
        m_pass->cancel();
    }
}

void FacBrightnessViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("BrightnessControllerTitle")));

    // The tap view fills and resizes with the screen and holds the photo. Sent to the back, it
    // lies under the panels and bars, and a touch on it closes the open panel.
    m_tapView = new TouchBeganTapView(view()->bounds());
    m_tapView->setDelegate(this);
    m_tapView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    currentImageView()->setImage(image() ? image()->previewImage() : QImage());
    m_tapView->setTapSubview(currentImageView());
    m_tapView->addSubview(currentImageView());
    view()->addSubview(m_tapView);
    view()->sendSubviewToBack(m_tapView);

    const qreal viewHeight = view()->bounds().height();
    const qreal bottomY = viewHeight - kBottomBarHeight;
    // The saturation panel starts open, just above the bottom bar; its rows are added into
    // m_saturationView, so this must come before addSaturationRow.
    m_saturationView =
        buildPanel(bottomY - kPanelHeight, QStringLiteral("FacBrightness/fa_dbmb_bg"));
    // buildPanel adds the background first, so it is subview 0; value(0) gives null if there is
    // none.
    m_saturationBGImageView = qobject_cast<ImageView*>(m_saturationView->subviews().value(0));
    m_saturationSlider = addSaturationRow(0, QStringLiteral("FacBrigness_saturationTitleLabel"),
                                          &m_saturationTitleLabel, &m_saturationValueLable);
    m_brightnessSlider = addSaturationRow(1, QStringLiteral("FacBrigness_brightnessTitleLabel"),
                                          &m_brightnessTitleLabel, &m_brightnessValueLable);
    m_contrastSlider = addSaturationRow(2, QStringLiteral("FacBrigness_contrastTitleLabel"),
                                        &m_contrastTitleLabel, &m_contrastValueLable);
    // The colour panel starts at the bar's top, where the bar covers it.
    m_colorSpaceView = buildPanel(bottomY, QStringLiteral("FacBrightness/fa_dbmb_bg"));
    m_colorSpaceBGImageView = qobject_cast<ImageView*>(m_colorSpaceView->subviews().value(0));
    m_greenToRedSlider = addColourRow(0, QStringLiteral("FacBrightness/fa_xgjt_ct1_bg"),
                                      QStringLiteral("FacBrigness_cyanTitleLabel"),
                                      QStringLiteral("FacBrigness_redTitleLabel"),
                                      &m_cyanTitleLabel, &m_redTitleLabel);
    m_magentaToGreenSlider = addColourRow(1, QStringLiteral("FacBrightness/fa_xgjt_ct2_bg"),
                                          QStringLiteral("FacBrigness_magentaTitleLabel"),
                                          QStringLiteral("FacBrigness_greenTitleLabel"),
                                          &m_magentaTitleLabel, &m_greenTitleLabel);
    m_yellowToBlueSlider = addColourRow(2, QStringLiteral("FacBrightness/fa_xgjt_ct3_bg"),
                                        QStringLiteral("FacBrigness_yellowTitleLabel"),
                                        QStringLiteral("FacBrigness_blueTitleLabel"),
                                        &m_yellowTitleLabel, &m_blueTitleLabel);
    // This is the open panel; the saturation button is disabled below to match.
    m_curSliderView = m_saturationView;

    // The bottom bar, on its background, lies over the hidden panel.
    view()->bringSubviewToFront(bottomBackImageView());
    auto* bottom = new View(QRectF(0, bottomY, kPanelWidth, kBottomBarHeight));
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    view()->addSubview(bottom);
    setBottomView(bottom);
    m_saturationButton = new Button(kSaturationButton);
    m_saturationButton->addTarget(
        this, [this] { saturationButtonAction(); }, ControlEvent::TouchUpInside);
    m_colorSpaceButton = new Button(kColourButton);
    m_colorSpaceButton->addTarget(
        this, [this] { colorSpaceButtonAction(); }, ControlEvent::TouchUpInside);
    bottom->addSubview(m_saturationButton);
    bottom->addSubview(m_colorSpaceButton);
    // Each caption widens its button by 16 on both sides: the 64-wide button at x 64 gets a
    // 96-wide caption at x 48.
    m_saturationBtnLabel =
        makeLabel(QRectF(kSaturationButton.x() - 16, kButtonLabelTop,
                         kSaturationButton.width() + 32, kButtonLabelHeight),
                  QStringLiteral("FacBrigness_saturationBtnLabel"), TextAlignment::Center);
    m_colorSpaceBtnLabel =
        makeLabel(QRectF(kColourButton.x() - 16, kButtonLabelTop, kColourButton.width() + 32,
                         kButtonLabelHeight),
                  QStringLiteral("FacBrigness_colorSpaceBtnLabel"), TextAlignment::Center);
    bottom->addSubview(m_saturationBtnLabel);
    bottom->addSubview(m_colorSpaceBtnLabel);
    // The top bar is brought forward last, so it lies over the tap view and the panels.
    view()->bringSubviewToFront(getTopBarView());

    // The HSV copy is made after the overlay is drawn.
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("Home_Loading")));
    // The guard makes the deferred call do nothing if the screen was destroyed before it ran.
    const QPointer<FacBrightnessViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->loadImage();
        }
    });

    showBackground();
    // The saturation panel is open, so its button is off; its disabled art marks the open panel.
    m_saturationButton->setEnabled(false);
    loadImageResource();
}

View* FacBrightnessViewController::buildPanel(qreal y, const QString& background) {
    auto* panel = new View(QRectF(0, y, kPanelWidth, kPanelHeight));
    panel->setAutoresizingMask(View::FlexibleTopMargin);
    auto* backgroundView = new ImageView(QRectF(0, 0, kPanelWidth, kPanelHeight));
    backgroundView->setImage(styled(background));
    panel->addSubview(backgroundView);
    view()->addSubview(panel);
    return panel;
}

Slider* FacBrightnessViewController::addSaturationRow(int row, const QString& titleKey,
                                                      QPointer<Label>* title,
                                                      QPointer<Label>* value) {
    *title = makeLabel(inRow(kTitleColumn, row), titleKey, TextAlignment::Left);
    *value = makeLabel(inRow(kValueColumn, row), QString(), TextAlignment::Center);
    (*value)->setHidden(true);
    Slider* slider = makeSlider(inRow(kSliderColumn, row));
    m_saturationView->addSubview(*title);
    m_saturationView->addSubview(slider);
    m_saturationView->addSubview(*value);
    wireSlider(slider);
    return slider;
}

Slider* FacBrightnessViewController::addColourRow(int row, const QString& background,
                                                  const QString& leftKey, const QString& rightKey,
                                                  QPointer<Label>* left, QPointer<Label>* right) {
    *left = makeLabel(inRow(kLeftColumn, row), leftKey, TextAlignment::Right);
    *right = makeLabel(inRow(kRightColumn, row), rightKey, TextAlignment::Left);
    // The track picture is added before the slider so it lies beneath; the clear tracks set in
    // loadImageResource let it show through.
    auto* track = new ImageView(inRow(kSliderColumn, row));
    track->setImage(styled(background));
    Slider* slider = makeSlider(inRow(kSliderColumn, row));
    m_colorSpaceView->addSubview(*left);
    m_colorSpaceView->addSubview(track);
    m_colorSpaceView->addSubview(slider);
    m_colorSpaceView->addSubview(*right);
    wireSlider(slider);
    return slider;
}

void FacBrightnessViewController::wireSlider(Slider* slider) {
    slider->addTarget(
        this, [this, slider] { sliderBarActionsTouchBegan(slider); }, ControlEvent::TouchDown);
    slider->addTarget(
        this, [this, slider] { sliderBarActionsValueChanged(slider); }, ControlEvent::ValueChanged);
    // Lifting the finger inside or outside both commit, so a finger dragged off the slider still
    // starts a pass.
    for (const ControlEvent end : {ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside}) {
        slider->addTarget(
            this, [this, slider] { sliderBarActionsTouchEnd(slider); }, end);
    }
}

void FacBrightnessViewController::loadImageResource() {
    m_saturationButton->setImageForState(styled(QStringLiteral("FacBrightness/fa_lddbd_bh_btn")),
                                         ControlState::Normal);
    m_saturationButton->setImageForState(styled(QStringLiteral("FacBrightness/fa_lddbd_bh_btn1")),
                                         ControlState::Disabled);
    // The disabled art is shown as drawn, not dimmed, because the disabled button marks the open
    // panel.
    m_saturationButton->setAdjustsImageWhenDisabled(false);
    m_colorSpaceButton->setImageForState(styled(QStringLiteral("FacBrightness/fa_lddbd_sc_btn")),
                                         ControlState::Normal);
    m_colorSpaceButton->setImageForState(styled(QStringLiteral("FacBrightness/fa_lddbd_sc_btn1")),
                                         ControlState::Disabled);
    m_colorSpaceButton->setAdjustsImageWhenDisabled(false);

    const QImage thumb = styled(QStringLiteral("fa_an_btn"));
    const StretchableImage minimum(styled(QStringLiteral("fa_lt")), 10, 0);
    const StretchableImage minimumLit(styled(QStringLiteral("fa_ltxz")), 10, 0);
    const StretchableImage maximum(styled(QStringLiteral("fa_ht")), 10, 0);
    const StretchableImage maximumLit(styled(QStringLiteral("fa_htxz")), 10, 0);
    for (Slider* slider :
         {m_saturationSlider.data(), m_brightnessSlider.data(), m_contrastSlider.data()}) {
        slider->setThumbImageForState(thumb, ControlState::Normal);
        slider->setMinimumTrackImageForState(minimum, ControlState::Normal);
        slider->setMinimumTrackImageForState(minimumLit, ControlState::Highlighted);
        slider->setMaximumTrackImageForState(maximum, ControlState::Normal);
        slider->setMaximumTrackImageForState(maximumLit, ControlState::Highlighted);
    }
    // The colour sliders get clear tracks so that the row's picture beneath shows through.
    const StretchableImage clear(
        PublicStyleManager::sharedPublicStyleManager().getCommonImage(QStringLiteral("barnull")),
        10, 0);
    for (Slider* slider :
         {m_greenToRedSlider.data(), m_magentaToGreenSlider.data(), m_yellowToBlueSlider.data()}) {
        slider->setThumbImageForState(thumb, ControlState::Normal);
        slider->setMinimumTrackImageForState(clear, ControlState::Normal);
        slider->setMaximumTrackImageForState(clear, ControlState::Normal);
    }
}

void FacBrightnessViewController::loadImage() {
    const QImage preview = image() ? image()->previewImage() : QImage();
    // The copy is shared, read-only, with every pass; until it exists, startPass does nothing.
    m_HSVImage = std::make_shared<const ThreeChannelImage>(makeHsvCopy(preview));
    // Current and shown settings start equal, so a first pass's end starts no extra pass.
    m_settings = BrightnessSettings{};
    m_shownSettings = m_settings;
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

// Maps a slider to its field in m_settings; any other slider gives null, and its value is not
// stored.
float* FacBrightnessViewController::valueFor(Slider* slider) {
    if (slider == m_saturationSlider) {
        return &m_settings.saturationValue;
    }
    if (slider == m_brightnessSlider) {
        return &m_settings.brightnessValue;
    }
    if (slider == m_contrastSlider) {
        return &m_settings.contrastValue;
    }
    if (slider == m_greenToRedSlider) {
        return &m_settings.greenToRedValue;
    }
    if (slider == m_magentaToGreenSlider) {
        return &m_settings.magentaToGreenValue;
    }
    if (slider == m_yellowToBlueSlider) {
        return &m_settings.yellowToBlueValue;
    }
    return nullptr;
}

// Only the three first-panel sliders have readouts; the null for colour sliders is what
// sliderBarActionsTouchEnd uses to tell the panels apart.
Label* FacBrightnessViewController::valueLabelFor(Slider* slider) const {
    if (slider == m_saturationSlider) {
        return m_saturationValueLable;
    }
    if (slider == m_brightnessSlider) {
        return m_brightnessValueLable;
    }
    if (slider == m_contrastSlider) {
        return m_contrastValueLable;
    }
    return nullptr;
}

void FacBrightnessViewController::sliderBarActionsTouchBegan(Slider* slider) {
    if (Label* label = valueLabelFor(slider)) {
        label->setHidden(false);
    }
}

void FacBrightnessViewController::sliderBarActionsValueChanged(Slider* slider) {
    if (float* value = valueFor(slider)) {
        *value = slider->value();
    }
    if (Label* label = valueLabelFor(slider)) {
        // Two decimals: a value of 0.5 shows as "0.50".
        label->setText(QString::asprintf("%.2f", static_cast<double>(slider->value())));
    }
}

void FacBrightnessViewController::sliderBarActionsTouchEnd(Slider* slider) {
    if (float* value = valueFor(slider)) {
        *value = slider->value();
    }
    // While a pass runs the new value waits: the pass's end starts one more.
    if (m_imageDealing) {
        return;
    }
    if (valueLabelFor(slider)) {
        dealWithImage();
    } else {
        dealWithCMYImage();
    }
}

void FacBrightnessViewController::dealWithImage() {
    // Both entry points take the same path, since a pass applies all six values at once.
    startPass();
}

void FacBrightnessViewController::dealWithCMYImage() {
    startPass();
}

void FacBrightnessViewController::startPass() {
    // One pass at a time, and none before loadImage has made a non-empty copy.
    if (m_imageDealing || !m_HSVImage || m_HSVImage->empty()) {
        return;
    }
    m_imageDealing = true;
    // The worker gets copies of the shared HSV picture, the settings and the generation, so later
    // slider moves and resets change neither what it computes nor how its result is judged.
    const std::shared_ptr<const ThreeChannelImage> hsv = m_HSVImage;
    const BrightnessSettings used = m_settings;
    const quint64 generation = m_generation;
    // Shared by both callbacks: the first writes the picture and the second reads it.
    auto result = std::make_shared<QImage>();
    m_pass = Worker::start(
        this, [hsv, used, result](WorkerToken&) { *result = adjustedImage(*hsv, used); },
        [this, generation, used, result] { passFinished(generation, used, *result); });
}

void FacBrightnessViewController::passFinished(quint64 generation, const BrightnessSettings& used,
                                               const QImage& result) {
    // Cleared first so that the restart below can get past startPass's guard.
    m_imageDealing = false;
    // The result is dropped when reset or leaving bumped the generation, or when the pass gave no
    // picture; m_shownSettings then stays as it was.
    if (generation == m_generation && !result.isNull()) {
        currentImageView()->setImage(result);
        m_shownSettings = used;
        if (image()) {
            image()->setImageHaveChanged(true);
        }
        enableSaveButton();
    }
    // Sliders let go during the pass.
    if (m_settings != m_shownSettings) {
        startPass();
    }
}

void FacBrightnessViewController::movePanels(qreal saturationY, qreal colourY) {
    View* saturation = m_saturationView;
    View* colour = m_colorSpaceView;
    Animation::animate(kPanelSeconds, [saturation, colour, saturationY, colourY] {
        // Only the y changes, and both panels move in the same animation.
        saturation->setFrame(QRectF(QPointF(0, saturationY), saturation->frame().size()));
        colour->setFrame(QRectF(QPointF(0, colourY), colour->frame().size()));
    });
}

void FacBrightnessViewController::saturationButtonAction() {
    m_saturationButton->setEnabled(false);
    m_colorSpaceButton->setEnabled(true);
    const qreal bottomY = bottomView()->frame().y();
    // With the bar at y 420, the saturation panel rises to 300 and the colour panel drops to 420,
    // behind the bar.
    movePanels(bottomY - m_saturationView->frame().height(), bottomY);
    m_curSliderView = m_saturationView;
}

void FacBrightnessViewController::colorSpaceButtonAction() {
    m_colorSpaceButton->setEnabled(false);
    m_saturationButton->setEnabled(true);
    const qreal bottomY = bottomView()->frame().y();
    movePanels(bottomY, bottomY - m_colorSpaceView->frame().height());
    m_curSliderView = m_colorSpaceView;
}

void FacBrightnessViewController::hideOptionsView() {
    const qreal bottomY = bottomView()->frame().y();
    // Both panels go to the bar's top, behind it, and both buttons become available again.
    movePanels(bottomY, bottomY);
    m_saturationButton->setEnabled(true);
    m_colorSpaceButton->setEnabled(true);
    m_curSliderView = nullptr;
}

void FacBrightnessViewController::zoomButtonAction() {
    View* saturation = m_saturationView;
    View* colour = m_colorSpaceView;
    // Fades both panels out; their frames stay where they are.
    Animation::animate(kPanelSeconds, [saturation, colour] {
        saturation->setAlpha(0);
        colour->setAlpha(0);
    });
}

void FacBrightnessViewController::tapDetectingViewGotTouchBeganAtPoint(TapDetectingView* view,
                                                                       const QPointF& point) {
    Q_UNUSED(view);
    Q_UNUSED(point);
    // Any touch on the photo closes the open panel.
    hideOptionsView();
}

void FacBrightnessViewController::viewWillDisappear(bool animated) {
    FactorySubViewController::viewWillDisappear(animated);
    // Leaving the editor (back or apply): a pass still running must not mark the photo changed
    // after back cleared the mark. A screen presented over this one (compare) is no leaving.
    const NavigationController* navigation = navigationController();
    // With no navigation controller, or with this screen no longer in its stack, the screen is
    // leaving.
    if (!navigation || !navigation->viewControllers().contains(this)) {
        ++m_generation;
        if (m_pass) {
            m_pass->cancel();
        }
    }
}

void FacBrightnessViewController::saveCurrentImage() {
    if (!image()) {
        return;
    }
    // The same tables on the working rendition itself: the photo keeps its resolution.
    const QImage working = image()->modifyImage();
    // Works on the full working picture rather than the preview, so the result matches the photo's
    // resolution.
    const QImage adjusted = adjustedPicture(working, m_settings);
    if (adjusted.isNull()) {
        // A failed adjustment is logged and the photo is left unchanged.
        platform::log(QStringLiteral("Image did not Saved"));
        return;
    }
    QImage stored = adjusted;
    // Keeps the working picture's pixel ratio, so the stored picture has the same point size.
    stored.setDevicePixelRatio(working.devicePixelRatio());
    image()->setModifyImage(stored);
}

void FacBrightnessViewController::resetCurrentImageView() {
    FactorySubViewController::resetCurrentImageView();
    // A pass still running belongs to the settings before the reset.
    ++m_generation;
    // Current and shown settings are both neutral, so a pass ending now starts no other.
    m_settings = BrightnessSettings{};
    m_shownSettings = m_settings;
    for (Slider* slider :
         {m_saturationSlider.data(), m_brightnessSlider.data(), m_contrastSlider.data(),
          m_greenToRedSlider.data(), m_magentaToGreenSlider.data(), m_yellowToBlueSlider.data()}) {
        // Each slider glides back to neutral over kSliderSeconds; m_settings was already reset
        // above, not through the sliders.
        Animation::animate(kSliderSeconds,
                           [slider] { slider->setValue(BrightnessSettings::kNeutral); });
    }
}
