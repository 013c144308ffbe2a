/*
 * Builds the crop screen's controls in code and sends every control event to buttonsAction, which
 * works the FacCutImageView lying under them. loadView must run first: it lays out the bottom bar
 * with its three buttons and labels, the shape and grid row, a hidden segmented control and
 * switch, and the rounded proportion panel with ten buttons. viewDidLoad then adds the image view
 * behind all of these and marks free and rectangle as chosen by disabling their buttons.
 * loadImageResource sets the art and raises the panel to the front. The panel and its row start
 * transparent and fade in and out together through fadePanel.
 */
#include "factory/tools/FacCutViewController.h"

#include "factory/tools/FacCutImageView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "shell/image/COImage.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/RoundedRectView.h"

using namespace platform;

namespace {

// The screen's layout (its interface file).
constexpr QRectF kRootFrame(0, 0, 320, 460);
// The bar sits at the root's foot: y = 460 - 60 = 400, full width.
constexpr qreal kBottomBarHeight = 60;
constexpr QRectF kProportionButtonFrame(30, 5, 59, 51);
constexpr QRectF kCutButtonFrame(130, 5, 59, 51);
constexpr QRectF kResetButtonFrame(230, 5, 59, 51);
constexpr QRectF kProportionLabelFrame(30, 38, 59, 16);
constexpr QRectF kCutLabelFrame(130, 38, 59, 16);
constexpr QRectF kResetLabelFrame(230, 38, 59, 16);
// The proportion panel, shown on demand: a title, then two rows of five buttons (nine ratios and
// cancel). The row under it, the shapes on the left and the grid toggle on the right, shows and
// hides with it, so while the panel is away only the bars lie over the canvas.
constexpr QRectF kGridRowFrame(10, 346, 300, 48);
constexpr QRectF kRectButtonFrame(14, 350, 40, 40);
constexpr QRectF kCircleButtonFrame(60, 350, 40, 40);
constexpr QRectF kGridLabelFrame(110, 356, 76, 23);
// The track spans x 188 to 282; the header's ball frames sit at its left end (188) and at its
// right end (235 + 47 = 282).
constexpr QRectF kSwitchTrackFrame(188, 356, 94, 23);
constexpr QRectF kScaleViewFrame(10, 180, 300, 160);
constexpr qreal kScaleViewCornerRadius = 10;
constexpr QRectF kCropAreaTitleFrame(12, 6, 276, 22);
constexpr qreal kPanelButtonSide = 54;
constexpr qreal kPanelButtonStep = 58;
constexpr qreal kPanelButtonX = 6;
// Buttons fall at x = 6 + 58 * column, so 6, 64, 122, 180, 238; the last ends at 292 inside the
// panel's 300 width. Rows at y 34 and 96 end at 88 and 150, inside its 160 height.
constexpr qreal kPanelRowY[] = {34, 96};
// Alternative shape and grid controls of the interface file; the themed buttons stand in for
// them on screen.
constexpr QRectF kClipTypeSegmentFrame(12, 310, 140, 30);
constexpr QRectF kGridSwitchFrame(200, 310, 94, 27);
// Used for the panel fades, the bottom bar's return and the grid ball's slide alike.
constexpr double kPanelFadeSeconds = 0.3;
constexpr qreal kButtonLabelFontSize = 11;

// Art of the bottom bar's proportion button by proportion index: normal, highlighted.
constexpr const char* kProportionArt[FacCutViewController::kProportionCount] = {
    "FacCut/fa_cjjm_1b1_btn",  "FacCut/fa_cjjm_2b3_btn", "FacCut/fa_cjjm_3b2_btn",
    "FacCut/fa_cjjm_3b4_btn",  "FacCut/fa_cjjm_4b3_btn", "FacCut/fa_cjjm_9b16_btn",
    "FacCut/fa_cjjm_16b9_btn", "FacCut/fa_cjjm_fd_btn",  "FacCut/fa_cjjm_fd_btn"};
// These equal the frame's kProportionFree and kProportionNow, because buttonsAction passes a
// button's index unchanged to resetClipPointsWithProportion. In kProportionArt both indexes give
// the bottom button the same art.
constexpr int kFreeIndex = 8;
constexpr int kNowIndex = 7;

// Looks up a themed picture by name in the shared style manager.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

QImage styled(const char* name) {
    return styled(QString::fromLatin1(name));
}

// The second picture's name is the first with '1' appended, e.g. "FacCut/fa_cjjm_cj_btn" gives
// "FacCut/fa_cjjm_cj_btn1". It is set for `second`, which is Highlighted for the bar's buttons and
// Disabled for the shape buttons, where disabled marks the chosen shape.
void setPair(Button* button, const QString& art, ControlState second) {
    button->setImageForState(styled(art), ControlState::Normal);
    button->setImageForState(styled(art + QLatin1Char('1')), second);
}

// White text on a clear background, already added to `parent` when returned.
Label* makeLabel(View* parent, const QRectF& frame, qreal size, TextAlignment alignment) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(Font::systemFontOfSize(size));
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}

}  // namespace

FacCutViewController::FacCutViewController(QObject* parent) : FactorySubViewController(parent) {}

// Each button reports a TouchUpInside to buttonsAction with itself as the sender, so buttonsAction
// tells the buttons apart by pointer alone.
Button* FacCutViewController::makeButton(View* parent, const QRectF& frame) {
    auto* button = new Button(frame);
    parent->addSubview(button);
    button->addTarget(
        this, [this, button] { buttonsAction(button); }, ControlEvent::TouchUpInside);
    return button;
}

// Returns null outside 0..8, and also once the button has been destroyed, since the array holds
// QPointers.
Button* FacCutViewController::proportionButtonAt(int index) const {
    return index >= 0 && index < kProportionCount ? m_proportions[size_t(index)].data() : nullptr;
}

// Controls are created here, and only texts and art are added later. Every later method
// dereferences these members, so none may run before this one.
void FacCutViewController::loadView() {
    auto* root = new View(kRootFrame);
    setView(root);

    auto* bottom = new View(
        QRectF(0, kRootFrame.height() - kBottomBarHeight, kRootFrame.width(), kBottomBarHeight));
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    root->addSubview(bottom);
    setBottomView(bottom);
    m_proportionButton = makeButton(bottom, kProportionButtonFrame);
    m_cutButton = makeButton(bottom, kCutButtonFrame);
    m_resetButton = makeButton(bottom, kResetButtonFrame);
    m_proportionBtnLable =
        makeLabel(bottom, kProportionLabelFrame, kButtonLabelFontSize, TextAlignment::Center);
    m_cutBtnLable = makeLabel(bottom, kCutLabelFrame, kButtonLabelFontSize, TextAlignment::Center);
    m_resetBtnLable =
        makeLabel(bottom, kResetLabelFrame, kButtonLabelFontSize, TextAlignment::Center);

    m_gridImageView = new ImageView(kGridRowFrame);
    root->addSubview(m_gridImageView);
    m_rectButton = makeButton(root, kRectButtonFrame);
    m_circleButton = makeButton(root, kCircleButtonFrame);
    m_gridShowLable = makeLabel(root, kGridLabelFrame, 14, TextAlignment::Right);
    m_proportionSwitchButton = makeButton(root, kSwitchTrackFrame);
    m_proportionSwitchButtonBall = new ImageView(kBallOnFrame);
    root->addSubview(m_proportionSwitchButtonBall);
    // The row starts transparent and becomes visible only when fadePanel fades it in with the
    // panel.
    for (View* part : panelRow()) {
        part->setAlpha(0);
    }

    // It starts on segment 0 (rectangle) and is hidden, yet it stays wired, so a change still
    // reaches buttonsAction.
    m_clipTypeSegment = new SegmentedControl(
        QList<QImage>{styled("FacCut/fa_cjjm_jx_btn"), styled("FacCut/fa_cjjm_yq_btn")});
    m_clipTypeSegment->setFrame(kClipTypeSegmentFrame);
    m_clipTypeSegment->setSelectedSegmentIndex(0);
    m_clipTypeSegment->setHidden(true);
    root->addSubview(m_clipTypeSegment);
    m_clipTypeSegment->addTarget(
        this, [this] { buttonsAction(m_clipTypeSegment); }, ControlEvent::ValueChanged);
    m_proportionSwitchGrid = new Switch(kGridSwitchFrame);
    // It starts on, matching the grid shown by default.
    m_proportionSwitchGrid->setOn(true);
    m_proportionSwitchGrid->setHidden(true);
    root->addSubview(m_proportionSwitchGrid);
    m_proportionSwitchGrid->addTarget(
        this, [this] { buttonsAction(m_proportionSwitchGrid); }, ControlEvent::ValueChanged);

    auto* panel = new RoundedRectView(kScaleViewFrame);
    panel->setCornerRadius(kScaleViewCornerRadius);
    panel->setClipsToBounds(true);
    panel->setAlpha(0);
    root->addSubview(panel);
    m_scaleView = panel;
    // Faded in, the panel holds the keys; Escape is its cancel button.
    CoveringView::hold(panel, [this] { hideScaleView(); });
    // The panel starts transparent, so it does not hold the keys until fadePanel sets its alpha
    // above zero.
    CoveringView::setHolding(panel, false);
    m_scaleImageViewBg = new ImageView(panel->bounds());
    panel->addSubview(m_scaleImageViewBg);
    m_cropAreaTitleLable = makeLabel(panel, kCropAreaTitleFrame, 14, TextAlignment::Left);
    // Row one: 1:1, 2:3, 3:2, 3:4, 4:3; row two: 9:16, 16:9, present, free, cancel.
    for (int slot = 0; slot <= kProportionCount; ++slot) {
        // Ten slots, 0..9: slot 7 lands at x = 6 + 58 * 2 = 122, y = kPanelRowY[1] = 96, and slot
        // 9 (column 4, row 1) becomes cancel.
        const QRectF frame(kPanelButtonX + kPanelButtonStep * (slot % 5), kPanelRowY[slot / 5],
                           kPanelButtonSide, kPanelButtonSide);
        Button* button = makeButton(panel, frame);
        if (slot < kProportionCount) {
            m_proportions[size_t(slot)] = button;
        } else {
            m_proportionCancel = button;
        }
    }
}

void FacCutViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("CutControllerTitle")));

    // The image view covers the whole root, so every touch not taken by a control reaches the
    // frame.
    m_tapView = new FacCutImageView(view()->bounds());
    m_tapView->setDelegate(this);
    FacImageView* photoView = currentImageView();
    // Without an image the photo view keeps no picture, and the cut button's state then rests on
    // canCutImage.
    if (image()) {
        photoView->setImage(image()->modifyImage());
    }
    m_tapView->setTapSubview(photoView);
    m_tapView->addSubview(photoView);
    m_tapView->reloadData();
    view()->addSubview(m_tapView);
    // Sent to the back, so the bars, the row and the panel all lie over the photo.
    view()->sendSubviewToBack(m_tapView);

    showBackground();
    // Free (index 8) starts chosen; the disabled state shows its chosen plate, and the rectangle
    // button is disabled the same way.
    m_currentProportionButton = m_proportions[kFreeIndex];
    m_currentProportionButton->setEnabled(false);
    m_rectButton->setEnabled(false);
    loadImageResource();
    m_showGrid = true;
    m_proportionBtnLable->setText(localizedString(QStringLiteral("FacCutBtn_Proportion")));
    m_cutBtnLable->setText(localizedString(QStringLiteral("FacCutBtn_Cut")));
    m_resetBtnLable->setText(localizedString(QStringLiteral("FacCutBtn_Reset")));
    m_cropAreaTitleLable->setText(localizedString(QStringLiteral("FacCutBtn_CropAreaTitle")));
    m_gridShowLable->setText(localizedString(QStringLiteral("FacCutBtn_GridShow")));
    // It runs last, once the image view and the cut button both exist.
    enableCutButtonByPicture();
}

void FacCutViewController::loadImageResource() {
    m_proportionButton->setImageForState(styled("FacCut/fa_cjjm_fd_btn"), ControlState::Normal);
    m_proportionButton->setImageForState(styled("FacCut/fa_cjjm_fd_btn1"),
                                         ControlState::Highlighted);
    setPair(m_cutButton, QStringLiteral("FacCut/fa_cjjm_cj_btn"), ControlState::Highlighted);
    setPair(m_resetButton, QStringLiteral("FacCut/fa_cjjm_fh_btn"), ControlState::Highlighted);
    m_scaleImageViewBg->setImage(styled("FacCut/fa_cjjm_bg"));
    m_gridImageView->setImage(styled("FacCut/fa_cjjm_wg_bg"));

    // Each panel button gets the plain plate normally and the chosen plate when disabled, so the
    // disabled button marks the present choice.
    const StretchableImage plate(styled("FacCut/fa_cjjm_bl_btn"));
    const StretchableImage chosenPlate(styled("FacCut/fa_cjjm_bl_btn1"));
    auto plateButton = [&](Button* button, const QImage& picture) {
        button->setBackgroundImageForState(plate, ControlState::Normal);
        button->setBackgroundImageForState(chosenPlate, ControlState::Disabled);
        button->setImageForState(picture, ControlState::Normal);
        // The chosen proportion is disabled; its plate, not a dimmed copy, marks it.
        button->setAdjustsImageWhenDisabled(false);
    };
    plateButton(m_proportionCancel, styled("FacCut/fa_cjjm_qx_btn"));
    // Indexes 0..6 take their art from kProportionArt; 7 and 8 take their own art on the panel.
    for (int i = 0; i < kNowIndex; ++i) {
        plateButton(m_proportions[size_t(i)], styled(kProportionArt[i]));
    }
    plateButton(m_proportions[kNowIndex], styled("FacCut/fa_cjjm_txcc_btn"));
    plateButton(m_proportions[kFreeIndex], styled("FacCut/fa_cjjm_bxd_btn"));
    m_proportionSwitchButton->setImageForState(styled("FacCut/fa_dxjm_kg_bg"),
                                               ControlState::Normal);
    m_proportionSwitchButtonBall->setImage(styled("FacCut/fa_dxjm_kg_btn"));
    setPair(m_rectButton, QStringLiteral("FacCut/fa_cjjm_jx_btn"), ControlState::Disabled);
    setPair(m_circleButton, QStringLiteral("FacCut/fa_cjjm_yq_btn"), ControlState::Disabled);
    m_rectButton->setAdjustsImageWhenDisabled(false);
    m_circleButton->setAdjustsImageWhenDisabled(false);
    // This lifts the panel above the image view and the row added after it.
    view()->bringSubviewToFront(m_scaleView);
}

// The panel and its row fade out while the bottom bar fades back to full opacity over the same
// duration.
void FacCutViewController::hideScaleView() {
    fadePanel(0);
    View* bottom = bottomView();
    Animation::animate(kPanelFadeSeconds, [bottom] {
        if (bottom) {
            bottom->setAlpha(1);
        }
    });
}

// The hidden segmented control and switch are not part of the row.
QList<View*> FacCutViewController::panelRow() const {
    return {m_gridImageView,          m_rectButton,
            m_circleButton,           m_gridShowLable,
            m_proportionSwitchButton, m_proportionSwitchButtonBall};
}

void FacCutViewController::fadePanel(qreal alpha) {
    // The key hold follows the target alpha at once, before the animation runs, so Escape works
    // only while the panel is shown or fading in.
    CoveringView::setHolding(m_scaleView, alpha > 0);
    // QPointers let a part destroyed during the fade be skipped instead of touched.
    QList<QPointer<View>> parts{m_scaleView.data()};
    for (View* part : panelRow()) {
        parts.append(part);
    }
    Animation::animate(kPanelFadeSeconds, [parts, alpha] {
        for (const QPointer<View>& part : parts) {
            if (part) {
                part->setAlpha(alpha);
            }
        }
    });
}

void FacCutViewController::enableCutButtonByPicture() {
    // Before both exist this does nothing.
    if (m_cutButton && m_tapView) {
        m_cutButton->setEnabled(m_tapView->canCutImage());
    }
}

void FacCutViewController::buttonsAction(View* sender) {
    if (!sender || !m_tapView) {
        return;
    }
    // Senders are matched by pointer, one branch each. A sender that matches none is ignored.
    if (sender == m_proportionButton) {
        fadePanel(1);
    } else if (sender == m_proportionCancel) {
        hideScaleView();
    } else if (sender == m_cutButton) {
        // A frame off the picture cuts nothing, and nothing is marked changed.
        if (m_tapView->cutImage()) {
            // Only a cut that produced pixels marks the image as changed and enables saving. A
            // failed cut leaves both as they were, though the cut button is rechecked either way.
            if (image()) {
                image()->setImageHaveChanged(true);
            }
            enableSaveButton();
        }
        enableCutButtonByPicture();
    } else if (sender == m_resetButton) {
        // Reset also clears the changed mark and disables saving, so Apply has nothing new to
        // store.
        m_tapView->reset();
        if (image()) {
            image()->setImageHaveChanged(false);
        }
        enableCutButtonByPicture();
        disableSaveButton();
    } else if (const auto it = std::find(m_proportions.begin(), m_proportions.end(), sender);
               it != m_proportions.end()) {
        const int index = int(it - m_proportions.begin());
        // The previous choice is enabled again before the new one is disabled, so only one
        // proportion button shows as chosen.
        if (m_currentProportionButton) {
            m_currentProportionButton->setEnabled(true);
        }
        m_currentProportionButton = m_proportions[size_t(index)];
        m_currentProportionButton->setEnabled(false);
        m_tapView->resetClipPointsWithProportion(index);
        hideScaleView();
        // The bottom button shows the choice, e.g. index 5 gives "FacCut/fa_cjjm_9b16_btn", and
        // the same name with '1' appended when highlighted.
        const QString art = QString::fromLatin1(kProportionArt[index]);
        m_proportionButton->setImageForState(styled(art), ControlState::Normal);
        m_proportionButton->setImageForState(styled(art + QLatin1Char('1')),
                                             ControlState::Highlighted);
    } else if (sender == m_proportionSwitchGrid) {
        m_tapView->setShowGrid(m_proportionSwitchGrid->isOn());
    } else if (sender == m_clipTypeSegment) {
        m_tapView->setClipFrameType(m_clipTypeSegment->selectedSegmentIndex() == 0
                                        ? FacCutImageViewFrame::kRectangle
                                        : FacCutImageViewFrame::kEllipse);
        hideScaleView();
    } else if (sender == m_proportionSwitchButton) {
        // m_showGrid is flipped first, then the ball slides to the on frame while the grid shows
        // and to the off frame when it is hidden.
        m_showGrid = !m_showGrid;
        m_tapView->setShowGrid(m_showGrid);
        ImageView* ball = m_proportionSwitchButtonBall;
        const QRectF frame = m_showGrid ? kBallOnFrame : kBallOffFrame;
        Animation::animate(kPanelFadeSeconds, [ball, frame] { ball->setFrame(frame); });
    } else if (sender == m_rectButton) {
        // The chosen shape's button is disabled and the other enabled, the same way the proportion
        // buttons are handled.
        m_rectButton->setEnabled(false);
        m_circleButton->setEnabled(true);
        m_tapView->setClipFrameType(FacCutImageViewFrame::kRectangle);
        hideScaleView();
    } else if (sender == m_circleButton) {
        m_rectButton->setEnabled(true);
        m_circleButton->setEnabled(false);
        m_tapView->setClipFrameType(FacCutImageViewFrame::kEllipse);
        hideScaleView();
    }
}

void FacCutViewController::saveCurrentImage() {
    if (!m_tapView || !image()) {
        return;
    }
    // Only a real picture becomes the working rendition.
    const QImage cut = m_tapView->shownImage();
    if (!cut.isNull()) {
        image()->setModifyImage(cut);
    }
}

void FacCutViewController::resetCurrentImageView() {
    // The base class resets first, then the crop view, then the cut button is rechecked against
    // the restored picture.
    FactorySubViewController::resetCurrentImageView();
    if (m_tapView) {
        m_tapView->reset();
    }
    enableCutButtonByPicture();
}
