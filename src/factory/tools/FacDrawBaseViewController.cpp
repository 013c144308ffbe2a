/*
 * Runs the brush tools' shared screen. A bottom bar holds four buttons for zoom, colour, size and
 * eraser, and a secondary panel sits just above it. The colour, size and eraser handlers switch
 * the canvas mode after the overlay and animate a panel swap. They then clear the panel and fill
 * it with a fresh background and one of three content views, each built once and kept. The canvas
 * is created on the first viewDidAppear. drawingColorForView, pencilWidthForView and
 * blendModelForView provide the colour, the stroke width for the present mode and the blend mode
 * that a canvas's data source is asked for. Subclasses override the canvas factory, the blend mode
 * and the four handlers.
 */
#include "factory/tools/FacDrawBaseViewController.h"

#include <array>
#include <tuple>

#include "factory/tools/FacDrawBaseView.h"
#include "factory/tools/FingerCircleView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The screen's layout (its interface file): four buttons, with their labels, on the bottom bar,
// and the secondary panel right above it.
constexpr qreal kBarButtonXs[] = {17, 93, 169, 245};  // zoom, colour, size, eraser
// The panel's height. It sits directly on top of the bottom bar.
constexpr qreal kPanelHeight = 80;
// The panel sinks by this much while its next content rises.
constexpr qreal kPanelSwapDrop = 65;
// The duration of each of the two panel-swap animations.
constexpr double kPanelSwapSeconds = 0.3;
// Marks the panel snapshots so that scrollAnimationStop can find and remove them. No other subview
// of the root view may use this tag.
constexpr int kPanelSnapshotTag = 2000;
// Panel contents.
constexpr QRectF kSliderPanelBackground(0, 0, 320, 80);
// The colour panel's background is a 46-point band starting 19 points down inside the 80-point
// panel.
constexpr QRectF kColorPanelBackground(0, 19, 320, 46);
constexpr QRectF kSliderFrame(10, 18, 300, 40);
constexpr QRectF kSliderLabelFrame(15, 17, 200, 18);
constexpr qreal kSwatchY = 22;
constexpr QSizeF kSwatchSize(49, 40);
// The cap width given to the slider's stretchable track images.
constexpr int kSliderCap = 10;

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

}  // namespace

FacDrawBaseViewController::FacDrawBaseViewController(QObject* parent)
    : FacCanvasViewController(parent) {}

void FacDrawBaseViewController::loadView() {
    View* bottom = makeRootWithBottomBar();
    // The actions follow the order of kBarButtonXs: index 0 is zoom at x 17, index 1 colour at 93,
    // index 2 size at 169 and index 3 eraser at 245. The buttons and labels are assigned by the
    // same index.
    const std::array<void (FacDrawBaseViewController::*)(), 4> actions = {
        &FacDrawBaseViewController::zoom, &FacDrawBaseViewController::showColorView,
        &FacDrawBaseViewController::showSizeView, &FacDrawBaseViewController::showEraserView};
    std::array<Button*, 4> buttons{};
    std::array<Label*, 4> labels{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto action = actions[i];
        std::tie(buttons[i], labels[i]) =
            addBarButton(bottom, kBarButtonXs[i], [this, action] { (this->*action)(); });
    }
    m_zoomButton = buttons[0];
    m_colorButton = buttons[1];
    m_sizeButton = buttons[2];
    m_eraserButton = buttons[3];
    m_zoomBtnLabel = labels[0];
    m_colorBtnlabel = labels[1];
    m_sizeBtnLabel = labels[2];
    m_eraserBtnLabel = labels[3];

    // The panel sits just above the bar: with the bar's top at 400, the panel spans y 320 to 400
    // at the bar's width. With the controller as its QObject parent, it outlives its removal from
    // the view hierarchy by closeMenu.
    m_secMenuView = new View(
        QRectF(0, bottom->frame().top() - kPanelHeight, bottom->frame().width(), kPanelHeight));
    m_secMenuView->setParent(this);
    m_secMenuView->setAutoresizingMask(View::FlexibleTopMargin);
    // While a panel shows it holds the keys; Escape closes it as the zoom button does.
    CoveringView::hold(m_secMenuView, [this] { zoom(); });
}

void FacDrawBaseViewController::viewDidLoad() {
    FacCanvasViewController::viewDidLoad();
    m_secMenuView->setBackgroundColor(Qt::transparent);
    // This is where the panel is first inserted into the view.
    putPanelInPlace();
    m_zoomBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    m_colorBtnlabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Color")));
    m_sizeBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Size")));
    m_eraserBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Eraser")));
}

void FacDrawBaseViewController::putPanelInPlace() {
    // The panel belongs to the bottom area: it lies under the bar's background, so it sinks
    // behind the bar while it swaps, and over the canvas.
    if (!m_secMenuView || m_secMenuView->superview() == view()) {
        return;
    }
    if (ImageView* barBackground = bottomBackImageView()) {
        view()->insertSubviewBelowSubview(m_secMenuView, barBackground);
    } else {
        // Without a bar background, index 0 puts the panel below every other subview.
        view()->insertSubviewAtIndex(m_secMenuView, 0);
    }
}

void FacDrawBaseViewController::createDrawingView() {
    // The base canvas; subclasses override this to supply their own canvas class.
    setTapView(new FacDrawBaseView(view()->bounds()));
}

void FacDrawBaseViewController::viewDidAppear(bool animated) {
    FactorySubViewController::viewDidAppear(animated);
    // Setup runs only while there is no canvas. The finger colour and the pencil colour come from
    // the first palette entry, and m_colorIndex starts at 1 because colour numbers are 1-based.
    if (!tapView()) {
        createDrawingView();
        if (!m_colorArray.isEmpty()) {
            tapView()->fingerCircle()->setFingerColor(m_colorArray.first().color());
            m_currentColor = tapView()->fingerCircle()->fingerColor();
        }
        m_colorIndex = 1;
        attachCanvas(tapView());
        tapView()->switchOperationType(FacDrawBaseView::kZoom);
        m_secMenuView->setBackgroundColor(Qt::transparent);
        m_currentPencelSize = m_currentEraserSize = kStartSize;
        if (!m_colorArray.isEmpty()) {
            tapView()->setPencilColor(m_colorArray.first());
        }
        // zoom() leaves the panel hidden and empty, so the screen opens in pan-and-zoom mode.
        zoom();
        showBackground();
    }
    // The overlay is dismissed on every appearance, not only the first.
    dismissOverlay();
}

// --- Panels -------------------------------------------------------------------------------------

void FacDrawBaseViewController::clearPanel() {
    if (!m_secMenuView) {
        return;
    }
    // The list is copied before the loop, since removing children changes the panel's subviews.
    const QList<View*> contents = m_secMenuView->subviews();
    for (View* content : contents) {
        content->removeFromSuperview();
        // The three panel contents are kept for the screen's life; the rest was made per use.
        if (content != m_colorView && content != m_sizeView && content != m_eraserView) {
            content->deleteLater();
        }
    }
}

void FacDrawBaseViewController::showChangMenuAnimation() {
    View* panel = m_secMenuView;
    if (!panel || !panel->superview()) {
        return;
    }
    View* area = panel->superview();
    // A snapshot of the panel's current content is placed under the panel at its frame. The panel
    // drops by kPanelSwapDrop, for example from y 320 to 385, and rises back while the snapshot
    // slides down to the drop position. Callers clear and refill the panel right after this, so
    // the new content rises while the old picture sinks.
    auto* snapshot = new ImageView(panel->frame());
    snapshot->setImage(panel->renderImage());
    snapshot->setTag(kPanelSnapshotTag);
    area->insertSubviewBelowSubview(snapshot, panel);
    const QRectF up = panel->frame();
    const QRectF down = up.translated(0, kPanelSwapDrop);
    panel->setFrame(down);
    Animation::animate(kPanelSwapSeconds, [snapshot, down] { snapshot->setFrame(down); });
    // Through the QPointer, the completion does nothing if the controller is gone when the
    // animation ends.
    const QPointer<FacDrawBaseViewController> self(this);
    Animation::animate(
        kPanelSwapSeconds, [panel, up] { panel->setFrame(up); },
        [self](bool) {
            if (self) {
                self->scrollAnimationStop();
            }
        },
        Animation::Curve::EaseInOut, kPanelSwapSeconds);
}

void FacDrawBaseViewController::scrollAnimationStop() {
    // The snapshots are searched for only among the root view's direct children. That is where
    // they go once putPanelInPlace has put the panel there.
    for (View* child : view()->subviews()) {
        if (child->tag() == kPanelSnapshotTag) {
            child->removeFromSuperview();
            child->deleteLater();
        }
    }
}

void FacDrawBaseViewController::closeMenu() {
    if (m_secMenuView) {
        m_secMenuView->removeFromSuperview();
    }
}

void FacDrawBaseViewController::switchTypeAfterOverlay(int type) {
    m_type = type;
    // m_type takes the new mode at once, so pencilWidthForView already answers for it. The canvas
    // itself is switched later, in changeTypeByTimer, through runAfterOverlay.
    runAfterOverlay([this] { changeTypeByTimer(); });
}

void FacDrawBaseViewController::changeTypeByTimer() {
    if (tapView()) {
        tapView()->switchOperationType(m_type);
    }
    dismissOverlay();
}

void FacDrawBaseViewController::zoom() {
    // The snapshot is taken before clearPanel so the old content can be seen leaving.
    showChangMenuAnimation();
    clearPanel();
    // An empty panel would only keep the finger from the photo beneath it.
    m_secMenuView->setHidden(true);
    m_type = FacDrawBaseView::kZoom;
    if (tapView()) {
        // Zoom switches the canvas immediately rather than after the overlay.
        tapView()->switchOperationType(FacDrawBaseView::kZoom);
    }
}

ScrollView* FacDrawBaseViewController::makeSliderView(Panel panel) {
    auto* scroll = new ScrollView(m_secMenuView->bounds());
    scroll->setParent(this);
    scroll->setBackgroundColor(Qt::transparent);
    auto* slider = new Slider(kSliderFrame);
    slider->setThumbImageForState(styled(QStringLiteral("fa_an_btn")), ControlState::Normal);
    slider->setMinimumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_lt")), kSliderCap, 0), ControlState::Normal);
    slider->setMaximumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_ht")), kSliderCap, 0), ControlState::Normal);
    slider->setMinimumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_ltxz")), kSliderCap, 0),
        ControlState::Highlighted);
    slider->setMaximumTrackImageForState(
        StretchableImage(styled(QStringLiteral("fa_htxz")), kSliderCap, 0),
        ControlState::Highlighted);
    // Both sliders share the size range kMinimumSize to kMaximumSize. Touching down shows the
    // finger circle and releasing hides it.
    slider->setMinimumValue(kMinimumSize);
    slider->setMaximumValue(kMaximumSize);
    slider->addTarget(
        this, [this] { sliderBeginActions(); }, ControlEvent::TouchDown);
    slider->addTarget(
        this, [this] { sliderEndActions(); }, ControlEvent::TouchUpInside);
    // The slider is kept so that showSliderPanel can restore its value later; only the
    // changed-value handler depends on which panel it belongs to.
    if (panel == Panel::Size) {
        slider->addTarget(
            this, [this, slider] { changePencilSize(slider); }, ControlEvent::ValueChanged);
        m_currentPencilSlider = slider;
    } else {
        slider->addTarget(
            this, [this, slider] { changeEraserSize(slider); }, ControlEvent::ValueChanged);
        m_currentEraserSlider = slider;
    }
    scroll->addSubview(slider);
    auto* label = new Label(kSliderLabelFrame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Left);
    label->setFont(Font::systemFontOfSize(14));
    label->setText(localizedString(panel == Panel::Size
                                       ? QStringLiteral("FacDrawBaseLabel_BrushSize")
                                       : QStringLiteral("FacDrawBaseLabel_EraserSize")));
    scroll->addSubview(label);
    return scroll;
}

void FacDrawBaseViewController::showSliderPanel(Panel panel) {
    const bool size = panel == Panel::Size;
    // The paint or erase switch is deferred, while the canvas width follows the stored size at
    // once.
    switchTypeAfterOverlay(size ? FacDrawBaseView::kPaint : FacDrawBaseView::kErase);
    const float value = size ? m_currentPencelSize : m_currentEraserSize;
    if (tapView()) {
        tapView()->setPencilWidth(value);
    }
    // The panel is inserted again if needed, since closeMenu may have removed it.
    putPanelInPlace();
    m_secMenuView->setHidden(false);
    showChangMenuAnimation();
    clearPanel();
    // The background is made again on every show. clearPanel deletes it on the next swap because
    // it is not one of the kept contents.
    auto* background = new ImageView(kSliderPanelBackground);
    background->setImage(styled(QStringLiteral("fa_xz_bg")));
    m_secMenuView->addSubview(background);
    m_secMenuView->sendSubviewToBack(background);
    QPointer<ScrollView>& content = size ? m_sizeView : m_eraserView;
    // Each slider content view is built on first use and reused afterwards.
    if (!content) {
        content = makeSliderView(panel);
    }
    Slider* slider = size ? m_currentPencilSlider.data() : m_currentEraserSlider.data();
    // The stored size is restored to the slider and to the finger circle's radius.
    slider->setValue(value);
    if (tapView()) {
        tapView()->setFingerRadius(value);
    }
    m_secMenuView->addSubview(content);
}

void FacDrawBaseViewController::showSizeView() {
    showSliderPanel(Panel::Size);
}

void FacDrawBaseViewController::showEraserView() {
    showSliderPanel(Panel::Eraser);
}

void FacDrawBaseViewController::showColorView() {
    // The colour panel draws with the pencil size, not the eraser size.
    switchTypeAfterOverlay(FacDrawBaseView::kPaint);
    if (tapView()) {
        tapView()->setPencilWidth(m_currentPencelSize);
    }
    putPanelInPlace();
    m_secMenuView->setHidden(false);
    showChangMenuAnimation();
    clearPanel();
    auto* background = new ImageView(kColorPanelBackground);
    background->setImage(styled(QStringLiteral("fa_xxl_bg")));
    m_secMenuView->addSubview(background);
    m_secMenuView->sendSubviewToBack(background);
    if (!m_colorView) {
        m_colorView = new ScrollView(m_secMenuView->bounds());
        m_colorView->setParent(this);
        m_colorView->setBackgroundColor(Qt::transparent);
        m_colorView->setShowsHorizontalScrollIndicator(false);
        for (int i = 0; i < m_colorArray.size(); ++i) {
            // Swatch i sits at x = kSwatchStep × i, carries the tag kSwatchTagBase + i and shows
            // colour number i + 1.
            auto* swatch = new Button(QRectF(QPointF(kSwatchStep * i, kSwatchY), kSwatchSize));
            swatch->setBackgroundImageForState(StretchableImage(styled(QStringLiteral("fa_xk_bg"))),
                                               ControlState::Normal);
            swatch->setImageForState(styled(m_colorsName.arg(i + 1)), ControlState::Normal);
            swatch->setTag(kSwatchTagBase + i);
            swatch->addTarget(
                this, [this, swatch] { changePencilColor(swatch); }, ControlEvent::TouchUpInside);
            m_colorView->addSubview(swatch);
            // The first swatch is marked as selected only if no swatch has been selected yet.
            if (i == 0 && !m_selectedColorButton) {
                setPencilColorButtonSelected(swatch);
            }
        }
        // The content is one step wide per colour, so a long palette scrolls sideways.
        m_colorView->setContentSize(
            QSizeF(kSwatchStep * m_colorArray.size(), kSwatchSize.height()));
    }
    // The pencil slider exists only once the size panel has been opened.
    if (m_currentPencilSlider) {
        m_currentPencilSlider->setValue(m_currentPencelSize);
        if (tapView()) {
            tapView()->setFingerRadius(m_currentPencelSize);
        }
    }
    m_secMenuView->addSubview(m_colorView);
}

// --- Colours and sizes --------------------------------------------------------------------------

void FacDrawBaseViewController::changePencilColor(Button* swatch) {
    setPencilColorButtonSelected(swatch);
    if (tapView()) {
        // The finger circle is redrawn to show the new colour, and the canvas then switches to
        // paint mode after the overlay.
        tapView()->fingerCircle()->setNeedsDisplay();
    }
    switchTypeAfterOverlay(FacDrawBaseView::kPaint);
}

void FacDrawBaseViewController::setPencilColorButtonSelected(Button* swatch) {
    // The tag is turned back into a palette index: kSwatchTagBase + 4 gives entry 4 and colour
    // number 5. A null swatch or an index outside the palette changes nothing.
    const int entry = swatch ? swatch->tag() - kSwatchTagBase : -1;
    if (entry < 0 || entry >= m_colorArray.size()) {
        return;
    }
    m_colorIndex = entry + 1;
    // The previous swatch gets back its plain frame before the new one is marked.
    if (m_selectedColorButton) {
        m_selectedColorButton->setBackgroundImageForState(
            StretchableImage(styled(QStringLiteral("fa_xk_bg"))), ControlState::Normal);
    }
    swatch->setBackgroundImageForState(StretchableImage(styled(QStringLiteral("fa_xzk_btn"))),
                                       ControlState::Normal);
    m_selectedColorButton = swatch;
    const FacColorDO colour = m_colorArray[entry];
    if (tapView()) {
        tapView()->fingerCircle()->setFingerColor(colour.color());
        m_currentColor = tapView()->fingerCircle()->fingerColor();
        tapView()->setPencilColor(colour);
    } else {
        m_currentColor = colour.color();
    }
}

void FacDrawBaseViewController::changePencilSize(Slider* slider) {
    // The stroke width and the finger circle's radius both follow the pencil slider.
    m_currentPencelSize = slider->value();
    if (tapView()) {
        tapView()->setPencilWidth(m_currentPencelSize);
        tapView()->setFingerRadius(m_currentPencelSize);
    }
}

void FacDrawBaseViewController::changeEraserSize(Slider* slider) {
    // The stroke width and the finger circle's radius both follow the eraser slider.
    m_currentEraserSize = slider->value();
    if (tapView()) {
        tapView()->setPencilWidth(m_currentEraserSize);
        tapView()->setFingerRadius(m_currentEraserSize);
    }
}

void FacDrawBaseViewController::sliderBeginActions() {
    if (tapView()) {
        tapView()->showFingerCircle(true);
    }
}

void FacDrawBaseViewController::sliderEndActions() {
    if (tapView()) {
        tapView()->showFingerCircle(false);
    }
}

QColor FacDrawBaseViewController::drawingColorForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    // The current colour is returned whichever canvas asks.
    return m_currentColor;
}

float FacDrawBaseViewController::pencilWidthForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    // The width follows m_type. Zoom mode and any unknown mode give 0.
    switch (m_type) {
        case FacDrawBaseView::kPaint:
            return m_currentPencelSize;
        case FacDrawBaseView::kErase:
            return m_currentEraserSize;
        default:
            return 0;
    }
}

int FacDrawBaseViewController::blendModelForView(FacDrawBaseView* view) {
    Q_UNUSED(view);
    // The base returns 0, the same mode a canvas uses when it has no data source.
    return 0;
}

// --- Edits, apply, compare, reset ---------------------------------------------------------------

void FacDrawBaseViewController::saveCurrentSizeImage() {
    // Hands the save to FacCanvasViewController::saveCurrentImage.
    FacCanvasViewController::saveCurrentImage();
}

void FacDrawBaseViewController::resetDrawImage() {
    // After going back to the start and clearing the edited state, reloadData refills the existing
    // bitmaps from the photo.
    animateBackToStart(true);
    clearEdited();
    if (FacDrawBaseView* canvas = tapView()) {
        canvas->reloadData();
    }
    dismissOverlay();
}
