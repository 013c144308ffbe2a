/*
 * Runs the frame tool's screen: the photo preview sits behind a bottom panel with three kind
 * buttons over a strip of frames. The strip's data source shows a download cell at index 0 and one
 * cell per record of m_frameArray after it. Choosing a kind or closing the download screen reloads
 * the list and rebuilds the strip with a slide. Pressing a frame cell stores the record and
 * redraws the preview through FacFrameRenderer. Applying redraws the chosen frame on the working
 * rendition, and saveCurrentImage writes it back only if that draw succeeded.
 */
#include "factory/scene/FacFrameViewController.h"

#include <QTimer>

#include <utility>

#include "download/face/RpkDownloadUtil.h"
#include "factory/editor/FacImageView.h"
#include "factory/overlay/TrkScrollViewCell.h"
#include "factory/scene/FacFrameList.h"
#include "factory/scene/FacFrameRenderer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The panel: three kind buttons over the strip, along the foot of the screen.
constexpr qreal kPanelWidth = 320;
constexpr qreal kPanelHeight = 120;
constexpr qreal kKindButtonY = 2;
constexpr QSizeF kKindButtonSize{100, 44};
// Left edges of the normal, texture and album buttons, in kind order.
constexpr qreal kKindButtonX[3] = {7, 110, 213};
constexpr qreal kKindCaptionY = 29;
constexpr qreal kKindCaptionHeight = 14;
constexpr qreal kKindCaptionFont = 11;
constexpr QRectF kStripFrame{0, 47, 320, 73};
constexpr double kSlideSeconds = 0.5;
// A strip cell.
constexpr QRectF kCellButtonFrame{0, 2, 82, 70};
constexpr QRectF kIconFrame{10, 10, 62, 53};
constexpr QRectF kDownloadIconFrame{24, 10, 34, 34};
constexpr QRectF kDownloadLabelFrame{0, 44, 82, 21};
constexpr qreal kDownloadFont = 12;

// Art from the shared style manager, by name.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Plain and selected art of the kind buttons, in kind order.
constexpr const char* kKindArt[3] = {"FacFrame/fa_bkjm_pt_btn", "FacFrame/fa_bkjm_wl_btn",
                                     "FacFrame/fa_bkjm_xc_btn"};

// `kind` indexes kKindArt from 0 to 2, and the selected art is the name with 1 appended. For
// example, a selected texture button uses FacFrame/fa_bkjm_wl_btn1.
QImage kindArt(int kind, bool selected) {
    return styled(QString::fromLatin1(kKindArt[kind]) +
                  (selected ? QStringLiteral("1") : QString()));
}

// An alert with only an OK button, shown when the full-size frame cannot be drawn.
void showDrawFailed() {
    auto* alert = new AlertView(localizedString(QStringLiteral("FacFrame_ApplyFailed_Title")),
                                localizedString(QStringLiteral("FacFrame_ApplyFailed_Message")),
                                nullptr, localizedString(QStringLiteral("OK")), {});
    alert->show();
}

}  // namespace

FacFrameViewController::FacFrameViewController(QObject* parent)
    : FactorySubViewController(parent) {}

FacFrameViewController::~FacFrameViewController() = default;

QString FacFrameViewController::getResType() const {
    // The download type follows the kind now shown.
    return FacFrameList::resourceType(m_operationType);
}

// --- Building the screen ---

void FacFrameViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("FrameControllerTitle")));

    const QImage preview = image() ? image()->previewImage() : QImage();
    currentImageView()->setImage(preview);
    currentImageView()->setFrame(ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        QSizeF(preview.size()), kFramedMaxHeight, kFramedMaxWidth, kFramedCenter));
    view()->addSubview(currentImageView());
    // The preview lies behind everything else added to the controller's view.
    view()->sendSubviewToBack(currentImageView());

    buildChooseView();
    // Cleared first because loadFrameData appends.
    m_frameArray.clear();
    loadFrameData();
    loadFrameViews();
    showBackground();
}

// Creates a kind button and its caption, storing the caption through `label`. The caption covers
// the lower part of the button, y 31 to 45 of a button spanning 2 to 46, and takes no touches, so
// presses reach the button.
Button* FacFrameViewController::addKindButton(qreal x, QPointer<Label>& label,
                                              const QString& caption) {
    auto* button = new Button(QRectF(QPointF(x, kKindButtonY), kKindButtonSize));
    button->addTarget(
        this, [this, button] { chooseFrameCategory(button); }, ControlEvent::TouchUpInside);
    m_chooseView->addSubview(button);
    label = new Label(
        QRectF(x, kKindButtonY + kKindCaptionY, kKindButtonSize.width(), kKindCaptionHeight));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(kKindCaptionFont));
    label->setTextAlignment(TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    label->setText(localizedString(caption));
    m_chooseView->addSubview(label);
    return button;
}

void FacFrameViewController::buildChooseView() {
    const qreal height = view()->bounds().height();
    // The panel sits at the foot. It is clipped so the panel slid out during
    // showChooseFrameAnimation stays hidden, and it stays at the foot when the view's height
    // changes.
    auto* bottom = new View(QRectF(0, height - kPanelHeight, kPanelWidth, kPanelHeight));
    bottom->setClipsToBounds(true);
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    view()->addSubview(bottom);
    setBottomView(bottom);

    m_chooseView = new View(QRectF(0, 0, kPanelWidth, kPanelHeight));
    bottom->addSubview(m_chooseView);
    m_chooseBGImageView = new ImageView(m_chooseView->bounds());
    m_chooseBGImageView->setImage(styled(QStringLiteral("fa_xl_bg")));
    m_chooseView->addSubview(m_chooseBGImageView);

    m_normalButton =
        addKindButton(kKindButtonX[0], m_normalLabel, QStringLiteral("FacFrameBtn_Normal"));
    m_textureButton =
        addKindButton(kKindButtonX[1], m_textureLabel, QStringLiteral("FacFrameBtn_Texture"));
    m_albumButton =
        addKindButton(kKindButtonX[2], m_albumLabel, QStringLiteral("FacFrameBtn_PhotoAlbum"));
    // The screen starts on the normal kind.
    m_normalButton->setImageForState(kindArt(0, true), ControlState::Normal);
    m_textureButton->setImageForState(kindArt(1, false), ControlState::Normal);
    m_albumButton->setImageForState(kindArt(2, false), ControlState::Normal);

    // Replaced on every loadFrameViews.
    m_frameScrollView = new TrkScrollView(kStripFrame);
    m_chooseView->addSubview(m_frameScrollView);
}

// --- The frame list and the strip ---

void FacFrameViewController::loadFrameData() {
    m_frameArray.append(FacFrameList::framesOfKind(m_operationType));
}

void FacFrameViewController::loadFrameViews() {
    // The slide takes its picture of the panel before the strip is replaced, so the old strip
    // slides out as the new one slides in.
    showChooseFrameAnimation();
    // The selection is forgotten, so no cell in the new strip is disabled.
    m_hasSelected = false;
    TrkScrollView* old = m_frameScrollView;
    auto* strip = new TrkScrollView(old ? old->frame() : kStripFrame);
    // The new strip takes the old one's frame and its place among its siblings.
    if (old && old->superview()) {
        old->superview()->insertSubviewAboveSubview(strip, old);
    } else if (m_chooseView) {
        m_chooseView->addSubview(strip);
    }
    if (old) {
        old->removeFromSuperview();
        old->deleteLater();
    }
    m_frameScrollView = strip;
    strip->setDataSource(this);
    strip->setDelegate(this);
    // While reloading, cells are always made new rather than taken from the reuse queue.
    m_reloadingStrip = true;
    strip->reloadData();
    m_reloadingStrip = false;
    strip->setBackgroundColor(QColor(0, 0, 0, 128));
}

int FacFrameViewController::numberOfscrollView(TrkScrollView* strip) {
    Q_UNUSED(strip);
    // One more than the frames, for the download cell at index 0.
    return static_cast<int>(m_frameArray.size()) + 1;
}

QSizeF FacFrameViewController::sizeForCellOfScrollView(TrkScrollView* strip) {
    Q_UNUSED(strip);
    return kCellSize;
}

void FacFrameViewController::scrollViewDidSelectCellAtIndex(TrkScrollView* strip, int index) {
    Q_UNUSED(strip);
    Q_UNUSED(index);
}

View* FacFrameViewController::viewForSrollViewAtIndex(TrkScrollView* strip, int index) {
    auto* cell =
        m_reloadingStrip ? nullptr : qobject_cast<TrkScrollViewCell*>(strip->dequeReuseCell());
    if (!cell) {
        cell = new TrkScrollViewCell(QRectF(QPointF(0, 0), kCellSize));
    }
    // A reused cell loses its old button and label; its front image view stays and is set again
    // below.
    const QList<View*> old = cell->subviews();
    for (View* sub : old) {
        if (qobject_cast<Button*>(sub) || qobject_cast<Label*>(sub)) {
            sub->removeFromSuperview();
            sub->deleteLater();
        }
    }
    auto* button = new TrkTableCellButton(kCellButtonFrame);
    button->setBackgroundImageForState(StretchableImage(styled(QStringLiteral("fa_k_bg"))),
                                       ControlState::Normal);
    const StretchableImage lit(styled(QStringLiteral("fa_xk_btn")));
    button->setBackgroundImageForState(lit, ControlState::Highlighted);
    button->setBackgroundImageForState(lit, ControlState::Disabled);
    cell->addSubview(button);
    ImageView* front = cell->frontImageView();
    front->setContentMode(ContentMode::ScaleAspectFit);
    front->setUserInteractionEnabled(false);

    // Cell index i shows frame row i - 1; index 0, or any index past the list, is the download
    // cell.
    if (index > 0 && index <= m_frameArray.size()) {
        const int row = index - 1;
        button->addTarget(
            this, [this, button] { setFrame(button); }, ControlEvent::TouchUpInside);
        front->setImage(ProjectUtil::getUIImageByPath(m_frameArray[row]->frameDetaultImgPath()));
        front->setFrame(kIconFrame);
        button->setRow(row);
        // Only the chosen frame's button is disabled, so it reads as selected and can't be pressed
        // again.
        if (m_hasSelected) {
            button->setEnabled(row != m_selectedIndex);
        }
    } else {
        button->addTarget(
            this, [this] { downloadResource(); }, ControlEvent::TouchUpInside);
        front->setImage(styled(QStringLiteral("fa_dxz_btn")));
        front->setFrame(kDownloadIconFrame);
        auto* label = new Label(kDownloadLabelFrame);
        label->setText(localizedString(QStringLiteral("DownloadNow")));
        label->setFont(Font::boldSystemFontOfSize(kDownloadFont));
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(QColor::fromRgbF(0.1F, 0.1F, 0.1F, 1.0F));
        label->setTextAlignment(TextAlignment::Center);
        label->setUserInteractionEnabled(false);
        cell->addSubview(label);
    }
    // The button goes to the back so the icon and label draw over it.
    cell->sendSubviewToBack(button);
    button->setShowsTouchWhenHighlighted(true);
    return cell;
}

void FacFrameViewController::showChooseFrameAnimation() {
    View* panel = m_chooseView;
    View* bottom = bottomView();
    if (!panel || !bottom) {
        return;
    }
    // A picture of the panel stays in its place while the live panel moves one panel width to the
    // right. Both then slide left by that width over kSlideSeconds, and the picture is removed
    // when the slide ends.
    auto* snapshot = new ImageView(panel->frame());
    snapshot->setImage(panel->renderImage());
    snapshot->setTag(kSnapshotTag);
    bottom->addSubview(snapshot);
    panel->setFrame(panel->frame().translated(kPanelWidth, 0));
    // The completion may run after the controller is gone; the weak pointer skips it then.
    const QPointer<FacFrameViewController> self(this);
    Animation::animate(
        kSlideSeconds,
        [panel, snapshot] {
            panel->setFrame(panel->frame().translated(-kPanelWidth, 0));
            snapshot->setFrame(snapshot->frame().translated(-kPanelWidth, 0));
        },
        [self](bool) {
            if (self) {
                self->scrollAnimationStop();
            }
        });
}

void FacFrameViewController::scrollAnimationStop() {
    // Found by tag under the controller's view.
    if (View* snapshot = view()->viewWithTag(kSnapshotTag)) {
        snapshot->removeFromSuperview();
        snapshot->deleteLater();
    }
}

void FacFrameViewController::chooseFrameCategory(Button* sender) {
    // The sender's position in this list is the kind: 0 normal, 1 texture, 2 album, as in
    // FacFrameKind. A sender not among them changes nothing.
    const Button* buttons[3] = {m_normalButton, m_textureButton, m_albumButton};
    int kind = -1;
    for (int i = 0; i < 3; ++i) {
        if (sender != nullptr && buttons[i] == sender) {
            kind = i;
        }
    }
    if (kind < 0) {
        return;
    }
    m_frameArray.clear();
    m_operationType = static_cast<FacFrameKind>(kind);
    Button* all[3] = {m_normalButton, m_textureButton, m_albumButton};
    for (int i = 0; i < 3; ++i) {
        // Only the new kind's button shows its selected art.
        all[i]->setImageForState(kindArt(i, i == kind), ControlState::Normal);
    }
    loadFrameData();
    loadFrameViews();
}

void FacFrameViewController::downloadResource() {
    RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(this, getResType());
}

void FacFrameViewController::resourceBatchControllerDidDismiss() {
    // Rebuilt so frames downloaded meanwhile are listed.
    m_frameArray.clear();
    loadFrameData();
    loadFrameViews();
}

// --- Choosing and drawing ---

void FacFrameViewController::setFrame(TrkTableCellButton* sender) {
    // Rows outside the list are ignored.
    if (!sender || sender->row() < 0 || sender->row() >= m_frameArray.size()) {
        return;
    }
    sender->setEnabled(false);
    // Re-enables the previously chosen frame's button, found at strip index row + 1.
    if (m_hasSelected && m_frameScrollView) {
        if (View* cell = m_frameScrollView->viewForRowAtIndex(m_selectedIndex + 1)) {
            for (View* sub : cell->subviews()) {
                if (auto* button = qobject_cast<Button*>(sub)) {
                    button->setEnabled(true);
                    break;
                }
            }
        }
    }
    m_hasSelected = true;
    m_selectedIndex = sender->row();
    // The record carries its kind, so drawFrame draws it as chosen even after another kind is
    // shown.
    m_currentFrameDO = m_frameArray[m_selectedIndex];
    drawFrame();
}

double FacFrameViewController::shareOfWorking(const QImage& base) const {
    // Example: a preview 640 wide of a working rendition 1280 wide gives 0.5. No image or a zero
    // width gives 0, which drawAlbumFrame rejects, so no album frame is shown.
    const int working = image() ? image()->modifyImage().width() : 0;
    return working > 0 ? static_cast<double>(base.width()) / working : 0.0;
}

void FacFrameViewController::showFramed(const QImage& framed) {
    currentImageView()->setImage(framed);
    currentImageView()->setFrame(ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidthCenter(
        QSizeF(framed.size()), kFramedMaxHeight, kFramedMaxWidth, kFramedCenter));
}

void FacFrameViewController::drawNormalFrame(const QImage& base) {
    if (!m_currentFrameDO) {
        return;
    }
    const QImage framed =
        FacFrameRenderer::drawWholeFrame(base, FacFrameList::loadFramePicture(*m_currentFrameDO));
    if (!framed.isNull()) {
        showFramed(framed);
    }
}

void FacFrameViewController::drawTextureFrame(const QImage& base) {
    // A texture is stretched over the photo like a normal frame, not tiled.
    drawNormalFrame(base);
}

void FacFrameViewController::drawAlbumFrame(const QImage& base) {
    if (!m_currentFrameDO) {
        return;
    }
    const QImage framed = FacFrameRenderer::drawAlbumFrame(
        base, FacFrameList::loadAlbumPieces(*m_currentFrameDO), shareOfWorking(base));
    if (!framed.isNull()) {
        showFramed(framed);
    }
}

void FacFrameViewController::drawFrame() {
    if (!image() || !m_currentFrameDO) {
        return;
    }
    // The photo counts as changed and Save is enabled before drawing, even if the draw then fails.
    image()->setImageHaveChanged(true);
    enableSaveButton();
    const QImage preview = image()->previewImage();
    // The record's own kind picks the drawing, not m_operationType.
    switch (m_currentFrameDO->frameKind()) {
        case FacFrameKind::Normal:
            drawNormalFrame(preview);
            break;
        case FacFrameKind::Texture:
            drawTextureFrame(preview);
            break;
        case FacFrameKind::Album:
            drawAlbumFrame(preview);
            break;
    }
}

QImage FacFrameViewController::saveFrame() const {
    if (!image() || !m_currentFrameDO) {
        return {};
    }
    const QImage working = image()->modifyImage();
    if (m_currentFrameDO->frameKind() == FacFrameKind::Album) {
        // Scale 1 because piece sizes are in working-rendition pixels.
        return FacFrameRenderer::drawAlbumFrame(
            working, FacFrameList::loadAlbumPieces(*m_currentFrameDO), 1.0);
    }
    // At full size a frame picture that does not load is a failure, not a bare photo.
    const QImage frame = FacFrameList::loadFramePicture(*m_currentFrameDO);
    return frame.isNull() ? QImage() : FacFrameRenderer::drawWholeFrame(working, frame);
}

// --- Apply ---

void FacFrameViewController::applyButtonAction() {
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("PubExport_SavePhotoToSysAlbum")));
    // The overlay is drawn before the full-size frame is.
    const QPointer<FacFrameViewController> self(this);
    // Runs on a later turn of the event loop, so the loading message is up first; the weak pointer
    // skips the call if the controller is gone.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->finishFrameApply();
        }
    });
}

void FacFrameViewController::finishFrameApply() {
    // Nothing is drawn when the photo has not changed. A failed draw stops before saveAllImage,
    // logs the error and shows the alert.
    if (image() && image()->imageHaveChanged()) {
        m_framedWorking = saveFrame();
        if (m_framedWorking.isNull()) {
            log(QStringLiteral("Error: the frame could not be drawn on the working rendition"));
            PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
            showDrawFailed();
            return;
        }
    }
    saveAllImage();
    // Dropped afterwards, so a later save draws again instead of reusing this result.
    m_framedWorking = QImage();
}

void FacFrameViewController::saveCurrentImage() {
    if (!image()) {
        return;
    }
    const QImage framed =
        m_framedWorking.isNull() ? saveFrame() : std::exchange(m_framedWorking, {});
    if (framed.isNull()) {
        // The working rendition stays as it was; never the framed preview.
        log(QStringLiteral("Error: the frame could not be drawn on the working rendition"));
        return;
    }
    image()->setModifyImage(framed);
    // Marked saved, so a later apply draws nothing new.
    image()->setImageHaveChanged(false);
}
