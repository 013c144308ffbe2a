/*
 * Fills in the brush base from one Config: palette and art names at construction, title and
 * opening-zoom flag on load, then the same blend mode for every canvas. Each menu action first
 * sets every button's art so only the chosen one looks selected, then runs the base action. The
 * opening zoom and the reset move the photo view and the canvas's back view together in one
 * animation.
 */
#include "factory/beauty/FacBeautyBrushViewController.h"

#include "factory/editor/FacImageView.h"
#include "factory/tools/FacDrawBaseView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Keeps the centre and doubles the size: (10, 20, 100, 50) becomes (-40, -5, 200, 100), both
// centred on (60, 45).
QRectF doubled(const QRectF& frame) {
    return {frame.x() - frame.width() / 2, frame.y() - frame.height() / 2, 2 * frame.width(),
            2 * frame.height()};
}

}  // namespace

FacBeautyBrushViewController::FacBeautyBrushViewController(Config config, QObject* parent)
    : FacDrawBaseViewController(parent), m_config(std::move(config)) {
    // The palette and art names reach the base before any view loads, so the swatches are built
    // from them.
    setColorArray(m_config.palette);
    setColorsName(m_config.colorsName);
    setColorButtonsName(m_config.colorButtonsName);
}

void FacBeautyBrushViewController::viewDidLoad() {
    FacDrawBaseViewController::viewDidLoad();
    setTitleStr(localizedString(m_config.titleKey));
    // The flag is read from the config after the base has loaded and is cleared by the first
    // appearance that zooms.
    m_needZoom = m_config.openingZoom == OpeningZoom::Double;
}

int FacBeautyBrushViewController::blendModelForView(FacDrawBaseView* view) {
    // The blend mode is the same for every canvas.
    Q_UNUSED(view);
    return m_config.blendMode;
}

void FacBeautyBrushViewController::setMenuButtonArt(Chosen chosen) {
    const QString& x = m_config.artPrefix;
    zoomButton()->setImageForState(
        chosen == Chosen::Zoom ? ProjectUtil::getSelectedZoomImage() : ProjectUtil::getZoomImage(),
        ControlState::Normal);
    sizeButton()->setImageForState(
        styled(chosen == Chosen::Size ? m_config.sizeArt + QLatin1Char('1') : m_config.sizeArt),
        ControlState::Normal);
    // When it is not chosen, the colour button shows the art of the current colour, with
    // colorIndex() filled in for "%1".
    colorButton()->setImageForState(
        styled(chosen == Chosen::Color ? x + QStringLiteral("_ys_btn1")
                                       : colorButtonsName().arg(colorIndex())),
        ControlState::Normal);
    eraserButton()->setImageForState(
        styled(x + (chosen == Chosen::Eraser ? QStringLiteral("_xpc_btn1")
                                             : QStringLiteral("_xpc_btn"))),
        ControlState::Normal);
}

void FacBeautyBrushViewController::zoom() {
    setMenuButtonArt(Chosen::Zoom);
    FacDrawBaseViewController::zoom();
}

void FacBeautyBrushViewController::showEraserView() {
    setMenuButtonArt(Chosen::Eraser);
    FacDrawBaseViewController::showEraserView();
}

void FacBeautyBrushViewController::showSizeView() {
    setMenuButtonArt(Chosen::Size);
    FacDrawBaseViewController::showSizeView();
}

void FacBeautyBrushViewController::showColorView() {
    setMenuButtonArt(Chosen::Color);
    FacDrawBaseViewController::showColorView();
}

void FacBeautyBrushViewController::frameShownPicture(const QRectF& frame, double seconds,
                                                     const QImage& picture) {
    FacImageView* photoView = currentImageView();
    FacDrawBaseView* canvas = tapView();
    if (!photoView || !canvas) {
        return;
    }
    // A null picture keeps the image already shown; only the frames move.
    Animation::animate(seconds, [photoView, canvas, frame, picture] {
        if (!picture.isNull()) {
            photoView->setImage(picture);
        }
        photoView->setFrame(frame);
        // The back view follows the photo so that strokes stay lined up with the picture.
        if (canvas->backView()) {
            canvas->backView()->setFrame(frame);
        }
    });
}

void FacBeautyBrushViewController::viewDidAppear(bool animated) {
    FacDrawBaseViewController::viewDidAppear(animated);
    if (!m_needZoom || !tapView()) {
        return;
    }
    // The flag is cleared before the zoom, so later appearances do not double the photo again.
    m_needZoom = false;
    frameShownPicture(doubled(currentImageView()->frame()), kOpeningZoomSeconds);
}

void FacBeautyBrushViewController::resetDrawImage() {
    // Tools without the opening zoom use the base reset unchanged.
    if (m_config.openingZoom == OpeningZoom::None) {
        FacDrawBaseViewController::resetDrawImage();
        return;
    }
    // The frame the photo opened with, doubled as by the opening zoom.
    frameShownPicture(doubled(startImageFrame()), kResetSeconds,
                      image() ? image()->previewImage() : QImage());
    // Edits are cleared and the canvas reloaded after the frames animate, so the canvas reloads
    // against the doubled layout.
    clearEdited();
    if (FacDrawBaseView* canvas = tapView()) {
        canvas->reloadData();
    }
    dismissOverlay();
}
