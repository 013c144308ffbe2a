/*
 * Runs one overlay tool screen: a bottom bar with a zoom button and an element button, an element
 * panel that slides up from behind the bar with a strip of pictures, and an ImageElementMngView
 * laid over the photo. viewDidLoad starts in pan mode (operation type 0). The first viewDidAppear
 * zooms the photo to twice its frame, then switches to edit mode (type 1) and raises the panel. A
 * strip pick wraps the picture in an ImageView for the touch layer, whose change callback sets the
 * save state; save and compare flatten that layer, and reset clears it. Element mode is stored
 * only as the element button being disabled.
 */
#include "factory/overlay/ImageElementViewController.h"

#include "download/face/RpkDownloadUtil.h"
#include "factory/editor/FacImageView.h"
#include "factory/overlay/ElementResourceList.h"
#include "factory/overlay/ImageElementMngView.h"
#include "factory/overlay/TrkScrollView.h"
#include "factory/overlay/TrkScrollViewCell.h"
#include "factory/overlay/TrkTableCellButton.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The screens' interface file: a 60-point bottom bar with the two mode buttons and their
// captions, and the 80-point element panel holding the strip, which rests behind the bar.
constexpr qreal kBarHeight = 60;
// Frames in bar coordinates; each caption reuses its button's x and width.
constexpr QRectF kZoomButtonFrame{92, 5, 59, 51};
constexpr QRectF kElementButtonFrame{169, 5, 59, 51};
constexpr qreal kButtonLabelTop = 35;
constexpr qreal kButtonLabelHeight = 16;
constexpr qreal kButtonLabelFontSize = 11;
// Taller than the 60-point bar, so the lowered panel's top lines up with the bar's top and the
// bar, added later, covers it.
constexpr qreal kPanelHeight = 80;
constexpr qreal kStripTop = 4;
// Strip cells.
constexpr QRectF kCellPictureFrame{3, 2, 82, 69};
constexpr QRectF kDownloadPictureFrame{27, 10, 34, 34};
constexpr QRectF kDownloadLabelFrame{0, 44, 88, 21};
constexpr qreal kDownloadLabelFontSize = 12;
constexpr QRectF kElementPictureFrame{6, 8, 76, 56};

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Caption strip across the lower part of a button, e.g. for the zoom button (92, 35, 59, 16),
// which overlaps the button's span of 5 to 56.
Label* buttonLabel(const QRectF& buttonFrame) {
    auto* label = new Label(
        QRectF(buttonFrame.x(), kButtonLabelTop, buttonFrame.width(), kButtonLabelHeight));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(kButtonLabelFontSize));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

// Same centre, twice the size: (10, 20, 100, 50) becomes (-40, -5, 200, 100), both centred on (60,
// 45).
QRectF doubled(const QRectF& frame) {
    return {frame.x() - frame.width() / 2, frame.y() - frame.height() / 2, 2 * frame.width(),
            2 * frame.height()};
}

}  // namespace

ImageElementViewController::ImageElementViewController(Config config, QObject* parent)
    : FactorySubViewController(parent), m_config(std::move(config)) {}

// The strip may outlive this controller, so it is cut off from calling back into a destroyed
// object.
ImageElementViewController::~ImageElementViewController() {
    if (m_selectionBoard) {
        m_selectionBoard->setDelegate(nullptr);
        m_selectionBoard->setDataSource(nullptr);
    }
}

void ImageElementViewController::loadView() {
    FactorySubViewController::loadView();
    View* root = view();
    const qreal width = root->bounds().width();
    const qreal height = root->bounds().height();

    // Starts lowered, top at the bar's top; FlexibleTopMargin keeps it pinned to the bottom on
    // resize.
    m_selectionBackground = new View(QRectF(0, height - kBarHeight, width, kPanelHeight));
    m_selectionBackground->setAutoresizingMask(View::FlexibleTopMargin);
    m_showElementsBGImageView = new ImageView(QRectF(0, 0, width, kPanelHeight));
    m_selectionBackground->addSubview(m_showElementsBGImageView);
    m_selectionBoard = new TrkScrollView(QRectF(0, kStripTop, width, kCellSize.height()));
    m_selectionBackground->addSubview(m_selectionBoard);
    root->addSubview(m_selectionBackground);
    // Up, the panel holds the keys; Escape lowers it as a picked element does.
    CoveringView::hold(m_selectionBackground, [this] {
        moveSelectionBackground(false, kPanelSlideSeconds);
        m_showElementsButton->setEnabled(true);
    });
    // Lowered at first, so it does not hold the keys yet.
    CoveringView::setHolding(m_selectionBackground, false);

    auto* bar = new View(QRectF(0, height - kBarHeight, width, kBarHeight));
    bar->setAutoresizingMask(View::FlexibleTopMargin);
    auto* barImageView = new ImageView(QRectF(0, 0, width, kBarHeight));
    barImageView->setImage(styled(QStringLiteral("fa_xgjt_bg")));
    bar->addSubview(barImageView);
    m_zoomButton = new Button(kZoomButtonFrame);
    m_showElementsButton = new Button(kElementButtonFrame);
    // Both buttons share buttonsAction, which tells them apart by pointer.
    for (Button* button : {m_zoomButton.data(), m_showElementsButton.data()}) {
        bar->addSubview(button);
        button->addTarget(
            this, [this, button] { buttonsAction(button); }, ControlEvent::TouchUpInside);
    }
    m_zoomBtnLabel = buttonLabel(kZoomButtonFrame);
    bar->addSubview(m_zoomBtnLabel);
    m_sizeBtnLabel = buttonLabel(kElementButtonFrame);
    bar->addSubview(m_sizeBtnLabel);
    root->addSubview(bar);
    // moveSelectionBackground places the panel against bottomView(), so the bar must be registered
    // here.
    setBottomView(bar);
}

void ImageElementViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    m_selectionBoard->setDelegate(this);
    m_selectionBoard->setDataSource(this);
    // Needs the buttons and labels made in loadView. m_needZoom makes only the first viewDidAppear
    // zoom.
    loadImageResource();
    m_needZoom = true;
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());

    // The photo view becomes the layer's tap subview and first child before reloadData. Sending
    // the layer to the back keeps the bar, panel and top bar above it.
    m_tapView = new ImageElementMngView(view()->bounds());
    m_tapView->setDelegate(this);
    FacImageView* photoView = currentImageView();
    photoView->setImage(image() ? image()->modifyImage() : QImage());
    m_tapView->setTapSubview(photoView);
    m_tapView->addSubview(photoView);
    m_tapView->reloadData();
    m_tapView->setBottomView(bottomView());
    view()->addSubview(m_tapView);
    view()->sendSubviewToBack(m_tapView);

    // Zero seconds sets the frame at once with no animation.
    moveSelectionBackground(false, 0);
    m_selectionBoard->setBackgroundColor(Qt::transparent);
    // Dismissed in viewDidAppear.
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("Home_Loading")));
    loadElementsResourceInBack();
    loadUI();

    // Pan mode: a disabled button marks the current mode, so zoom is disabled and touches pan the
    // photo.
    m_zoomButton->setEnabled(false);
    m_showElementsButton->setEnabled(true);
    m_tapView->switchOperationType(0);

    setTitleStr(localizedString(m_config.titleKey));
    showBackground();
}

void ImageElementViewController::loadImageResource() {
    m_showElementsBGImageView->setImage(styled(QStringLiteral("fa_xl_bg")));
    m_zoomButton->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    // The disabled image is the selected art. setAdjustsImageWhenDisabled(false) below keeps that
    // art undimmed.
    m_zoomButton->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Disabled);
    m_zoomBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    m_showElementsButton->setImageForState(styled(m_config.elementButtonArt), ControlState::Normal);
    // The selected element art is the normal art name with '1' appended.
    m_showElementsButton->setImageForState(styled(m_config.elementButtonArt + QLatin1Char('1')),
                                           ControlState::Disabled);
    for (Button* button : {m_zoomButton.data(), m_showElementsButton.data()}) {
        button->setAdjustsImageWhenDisabled(false);
    }
}

// Paired sets add two paths each, e.g. 3 sets give 1-1, 1-2, 2-1, 2-2, 3-1, 3-2. Downloaded paths
// follow. m_totalCount counts sets, not paths.
void ImageElementViewController::loadElementsResource() {
    m_elementsPathArray.clear();
    m_totalCount = kBuiltInSets;
    for (int i = 1; i <= m_totalCount; ++i) {
        if (m_config.paired) {
            for (int picture = 1; picture <= 2; ++picture) {
                m_elementsPathArray.append(
                    ProjectUtil::pathForBundle(m_config.pictureFormat.arg(i).arg(picture)));
            }
        } else {
            m_elementsPathArray.append(ProjectUtil::pathForBundle(m_config.pictureFormat.arg(i)));
        }
    }
    addDownloadedResources();
}

void ImageElementViewController::addDownloadedResources() {
    m_elementsPathArray.append(ElementResourceList::addDownloadedResources(getResType()));
}

// Runs synchronously, so loadUI right after sees the filled list.
void ImageElementViewController::loadElementsResourceInBack() {
    loadElementsResource();
}

void ImageElementViewController::loadUI() {
    m_selectionBoard->reloadData();
    m_selectionBoard->setShowsVerticalScrollIndicator(false);
    m_selectionBoard->setShowsHorizontalScrollIndicator(false);
    m_sizeBtnLabel->setText(localizedString(m_config.captionKey));
}

void ImageElementViewController::dismissLoading() {
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
}

// The opening zoom taken from the start frame, which reset returns the photo to.
QRectF ImageElementViewController::zoomedStartFrame() const {
    return doubled(startImageFrame());
}

void ImageElementViewController::viewDidAppear(bool animated) {
    // Not the tool contract's appearance step: the hint board shows only from its button here.
    ViewController::viewDidAppear(animated);
    // Closes the loading message shown in viewDidLoad.
    dismissLoading();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    m_selectionBoard->reloadData();
    if (m_needZoom) {
        m_needZoom = false;
        // Doubles the photo about its own centre, then hands over to zoomViewDidStoped.
        zoomPhotoTo(doubled(currentImageView()->frame()));
    }
}

void ImageElementViewController::zoomPhotoTo(const QRectF& frame) {
    FacImageView* photoView = currentImageView();
    // The completion may fire after this controller is gone; the guard skips the call then.
    const QPointer<ImageElementViewController> self(this);
    Animation::animate(
        kOpeningZoomSeconds, [photoView, frame] { photoView->setFrame(frame); },
        [self](bool) {
            if (self) {
                self->zoomViewDidStoped();
            }
        });
}

// End of the opening zoom: edit mode, panel up, then the strip scrolls back to its start.
void ImageElementViewController::zoomViewDidStoped() {
    m_zoomButton->setEnabled(true);
    m_showElementsButton->setEnabled(false);
    m_tapView->switchOperationType(1);
    const QPointer<ImageElementViewController> self(this);
    moveSelectionBackground(true, kPanelRiseSeconds, [self](bool) {
        if (self) {
            self->selectionBackgroundDidUp();
        }
    });
}

void ImageElementViewController::selectionBackgroundDidUp() {
    m_selectionBoard->setContentOffsetAnimated(QPointF(0, 0), true);
}

// Up puts the panel's bottom on the bar's top; down puts its top on the bar's top, hidden behind
// the bar. With the bar at 540 and the panel 80 high, up gives top 460 and down gives 540. If
// either view is gone, nothing moves and done is never called.
void ImageElementViewController::moveSelectionBackground(bool up, double seconds,
                                                         Animation::Completion done) {
    View* panel = m_selectionBackground;
    View* bar = bottomView();
    if (!panel || !bar) {
        return;
    }
    // Holding follows the target state from the start of the slide, not its end.
    CoveringView::setHolding(panel, up);
    QRectF target = panel->frame();
    target.moveTop(up ? bar->frame().top() - target.height() : bar->frame().top());
    if (seconds > 0) {
        Animation::animate(
            seconds, [panel, target] { panel->setFrame(target); }, std::move(done));
    } else {
        panel->setFrame(target);
        // The immediate path calls done synchronously with true.
        if (done) {
            done(true);
        }
    }
}

bool ImageElementViewController::inElementMode() const {
    // False once the button is gone, so a late callback sees pan mode.
    return m_showElementsButton && !m_showElementsButton->isEnabled();
}

void ImageElementViewController::buttonsAction(Button* sender) {
    // The zoom button leads to pan mode with no active overlay and the panel down. The element
    // button leads to edit mode with the panel up. Any other sender does nothing.
    if (sender == m_zoomButton) {
        m_zoomButton->setEnabled(false);
        m_showElementsButton->setEnabled(true);
        m_tapView->switchOperationType(0);
        m_tapView->clearSelected();
        moveSelectionBackground(false, kPanelSlideSeconds);
    } else if (sender == m_showElementsButton) {
        m_zoomButton->setEnabled(true);
        m_showElementsButton->setEnabled(false);
        m_tapView->switchOperationType(1);
        moveSelectionBackground(true, kPanelSlideSeconds);
    }
}

// --- The strip ----------------------------------------------------------------------------------

int ImageElementViewController::numberOfscrollView(TrkScrollView* strip) {
    Q_UNUSED(strip);
    // One extra cell for the download entry at index 0.
    return int(m_elementsPathArray.size()) + 1;
}

QSizeF ImageElementViewController::sizeForCellOfScrollView(TrkScrollView* strip) {
    Q_UNUSED(strip);
    return kCellSize;
}

void ImageElementViewController::scrollViewDidSelectCellAtIndex(TrkScrollView* strip, int index) {
    // Picks arrive through the cell buttons instead.
    Q_UNUSED(strip);
    Q_UNUSED(index);
}

View* ImageElementViewController::viewForSrollViewAtIndex(TrkScrollView* strip, int index) {
    // A reused cell keeps its own image views, but buttons and labels from its last use are
    // removed so targets do not pile up.
    auto* cell = qobject_cast<TrkScrollViewCell*>(strip->dequeReuseCell());
    if (cell == nullptr) {
        cell = new TrkScrollViewCell(QRectF(QPointF(0, 0), kCellSize));
    }
    const QList<View*> contents = cell->subviews();
    for (View* content : contents) {
        if (qobject_cast<Button*>(content) != nullptr || qobject_cast<Label*>(content) != nullptr) {
            content->removeFromSuperview();
            content->deleteLater();
        }
    }
    cell->setBackgroundColor(Qt::transparent);
    cell->backImageView()->setFrame(kCellPictureFrame);
    cell->backImageView()->setImage(styled(QStringLiteral("fa_k_bg")));
    cell->frontImageView()->setContentMode(ContentMode::ScaleAspectFit);

    auto* button = new TrkTableCellButton(kCellPictureFrame);
    button->setShowsTouchWhenHighlighted(true);
    cell->addSubview(button);
    // Element rows are shifted by one: cell 3 shows path 2.
    if (index == 0) {
        button->setRow(0);
        button->addTarget(
            this, [this] { downloadImages(); }, ControlEvent::TouchUpInside);
        cell->frontImageView()->setFrame(kDownloadPictureFrame);
        cell->frontImageView()->setImage(styled(QStringLiteral("fa_dxz_btn")));
        auto* label = new Label(kDownloadLabelFrame);
        label->setText(localizedString(QStringLiteral("DownloadNow")));
        label->setFont(Font::boldSystemFontOfSize(kDownloadLabelFontSize));
        label->setTextColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f));
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        cell->addSubview(label);
    } else {
        button->setRow(index - 1);
        button->addTarget(
            this, [this, button] { elementButtonsAction(button); }, ControlEvent::TouchUpInside);
        cell->frontImageView()->setFrame(kElementPictureFrame);
        // An index past the path list gets an empty picture.
        cell->frontImageView()->setImage(
            index - 1 < m_elementsPathArray.size()
                ? ProjectUtil::getUIImageByPath(m_elementsPathArray[index - 1])
                : QImage());
    }
    return cell;
}

void ImageElementViewController::elementButtonsAction(TrkTableCellButton* button) {
    const int row = button != nullptr ? button->row() : -1;
    // A stale or missing row, or a picture that fails to load, adds nothing.
    if (row < 0 || row >= m_elementsPathArray.size()) {
        return;
    }
    const QImage picture = ProjectUtil::getUIImageByPath(m_elementsPathArray[row]);
    if (picture.isNull()) {
        return;
    }
    auto* element = new ImageView(picture);
    // Sized at the picture's pixel size; the touch layer decides the final size.
    element->setFrame(QRectF(QPointF(0, 0), QSizeF(picture.size())));
    m_tapView->addNewElement(element);
    // Only the panel drops. The operation type stays 1, so the new overlay can be edited right
    // away, and the enabled element button can raise the panel again.
    moveSelectionBackground(false, kPanelSlideSeconds);
    m_showElementsButton->setEnabled(true);
}

void ImageElementViewController::downloadImages() {
    RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(this, getResType());
}

void ImageElementViewController::resourceBatchControllerDidDismiss() {
    // Rebuilds the list so files fetched in the download sheet show in the strip.
    loadElementsResource();
    m_selectionBoard->reloadData();
}

// --- Overlays, apply, compare, reset ------------------------------------------------------------

void ImageElementViewController::tapDetectingViewGotImageChanged(TapDetectingView* view,
                                                                 const QPointF& point) {
    Q_UNUSED(view);
    Q_UNUSED(point);
    // Enabling both buttons marks neither mode. The changed flag and the save button follow
    // whether any overlay remains, so removing the last one disables saving again.
    m_zoomButton->setEnabled(true);
    m_showElementsButton->setEnabled(true);
    moveSelectionBackground(false, kPanelSlideSeconds);
    const bool holdsOverlays = m_tapView->getTotalElementsCount() > 0;
    if (image()) {
        image()->setImageHaveChanged(holdsOverlays);
    }
    if (holdsOverlays) {
        enableSaveButton();
    } else {
        disableSaveButton();
    }
}

void ImageElementViewController::saveCurrentImage() {
    if (!image() || !m_tapView) {
        return;
    }
    // Flattened at the working image's own pixel size, so the saved image keeps its resolution.
    image()->setModifyImage(m_tapView->getCurrentLayerImage(image()->modifyImage().size()));
}

QImage ImageElementViewController::getImageToCompare() {
    if (!image() || !m_tapView) {
        return FactorySubViewController::getImageToCompare();
    }
    // Fitted within the compare bounds at the photo's aspect ratio. Without an image or a layer,
    // the base class supplies the image.
    const QSizeF fitted =
        ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidth(QSizeF(image()->modifyImage().size()),
                                                             kCompareMaxHeight, kCompareMaxWidth)
            .size();
    return m_tapView->getCurrentLayerImage(fitted.toSize());
}

void ImageElementViewController::resetCurrentImageView() {
    FacImageView* photoView = currentImageView();
    const QImage working = image() ? image()->modifyImage() : QImage();
    const QRectF frame = zoomedStartFrame();
    const QPointer<ImageElementViewController> self(this);
    // The animation block restores the image and the start zoom and calls
    // resetCurrentImgViewWithAdFrame under the self guard. The save state and overlay clearing
    // below run right after the animate call returns.
    Animation::animate(kResetSeconds, [self, photoView, working, frame] {
        photoView->setImage(working);
        photoView->setFrame(frame);
        if (self) {
            self->resetCurrentImgViewWithAdFrame();
        }
    });
    if (image()) {
        image()->setImageHaveChanged(false);
    }
    disableSaveButton();
    m_tapView->clearAllElements();
}

void ImageElementViewController::resetCurrentImgViewWithAdFrame() {
    // Registers the bar with the touch layer again. In element mode the panel snaps up without
    // animation.
    m_tapView->setBottomView(bottomView());
    if (inElementMode()) {
        moveSelectionBackground(true, 0);
    }
}
