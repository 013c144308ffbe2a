/*
 * Builds the scene tool's fixed views once and keeps guarded pointers to them, which the tool uses
 * to show, hide and retitle them. build lays out three parts of the root view from top to bottom:
 * the choose view, the page-control row and the bottom area. Each button is wired through a small
 * lambda to a member action of the tool, so the controls hold no logic of their own. The bottom
 * area stacks the category row and, over it, the edit bar, which is added last at alpha 0.
 * setCategoryButtons marks one category by swapping art through categoryButton, and build calls it
 * once at its end with type 0.
 */
#include "factory/scene/FacSceneControls.h"

#include "factory/scene/FacSceneViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// Where the screen's parts sit below the 64-point top bar.
constexpr QRectF kChooseFrame{0, 64, 320, 306};
// Each part starts where the one above ends: 64 + 306 = 370 for the page row, then 370 + 30 = 400
// for the bottom area, 460 points in all.
constexpr QRectF kPageControlFrame{0, 370, 320, 30};
constexpr QRectF kBottomFrame{0, 400, 320, 60};
// Three equal slots across the 320-point width, about 106.67 points each, one per category.
constexpr qreal kCategorySlot = 320.0 / 3;
// Each category button is centred in its slot, so its left edge is about 23.83 points into the
// slot: (106.67 - 59) / 2.
constexpr QSizeF kCategoryButton{59, 51};

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Indexed by scene type 0, 1, 2, so the order must match the types categoryButton hands out; the
// chosen-state art is each name with '1' appended.
const char* const kCategoryArt[] = {"FacScene/fa_cjjm_kp_btn", "FacScene/fa_cjjm_jd_btn",
                                    "FacScene/fa_cjjm_jr_btn"};

// The cream pills of the scene button and the edit bar carry dark titles; the edit bar's pills
// keep their left end for their glyph.
const QColor kOnPillInk(0x3a, 0x24, 0x14);
// The left title inset of the edit bar's buttons, in points.
constexpr qreal kPillGlyphWidth = 30;

// The caption takes no touches itself, so a tap on it does not stop at the label; the colour
// defaults to white for the category captions.
Label* captionLabel(const QRectF& frame, const QString& key, const QColor& colour = Qt::white) {
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colour);
    label->setFont(Font::systemFontOfSize(11));
    label->setTextAlignment(TextAlignment::Center);
    label->setText(localizedString(key));
    label->setUserInteractionEnabled(false);
    return label;
}

}  // namespace

// Types outside 0 and 1, negative ones included, give the holiday button. The result is null
// before build or once the button is gone, because it comes from a QPointer.
Button* FacSceneControls::categoryButton(int sceneType) const {
    switch (sceneType) {
        case 0:
            return cardButton;
        case 1:
            return classicButton;
        default:
            return holidayButton;
    }
}

// Fills every QPointer member. Each view is added to its parent before the next part, so the later
// parts of the bottom area lie over the earlier ones.
void FacSceneControls::build(FacSceneViewController* tool, View* root) {
    chooseView = new View(kChooseFrame);
    // The fall animation moves the page view 480 points above this view and the old pages'
    // snapshot below it; clipping hides them outside the 306-point frame.
    chooseView->setClipsToBounds(true);
    root->addSubview(chooseView);

    pageControlView = new View(kPageControlFrame);
    root->addSubview(pageControlView);
    // Each row gives the member to fill, the art, the x position and the tool action; the four
    // 30-point arrows sit at 4, 40, 250 and 286.
    const struct {
        QPointer<Button>* button;
        const char* art;
        qreal x;
        void (FacSceneViewController::*action)();
    } arrows[] = {
        {&firstPageButton, "FacScene/fast_left", 4, &FacSceneViewController::scrollToFirstPage},
        {&pageLeftButton, "FacScene/fa_jtz", 40, &FacSceneViewController::scrollToLeft},
        {&pageRightButton, "FacScene/fa_jty", 250, &FacSceneViewController::scrollToRight},
        {&lastPageButton, "FacScene/fast_right", 286, &FacSceneViewController::scrollToLastPage},
    };
    for (const auto& arrow : arrows) {
        auto* button = new Button(QRectF(arrow.x, 0, 30, 30));
        button->setImageForState(styled(QString::fromLatin1(arrow.art)), ControlState::Normal);
        // The action is copied out of the row because the table is local to build and is gone
        // before any tap arrives.
        const auto action = arrow.action;
        button->addTarget(
            tool, [tool, action] { (tool->*action)(); }, ControlEvent::TouchUpInside);
        pageControlView->addSubview(button);
        *arrow.button = button;
    }
    // The page number fills the gap between the left arrow (ending at 70) and the scene button
    // (starting at 160).
    pageLabel = new Label(QRectF(76, 0, 70, 30));
    pageLabel->setBackgroundColor(Qt::transparent);
    pageLabel->setTextColor(Qt::white);
    pageLabel->setTextAlignment(TextAlignment::Center);
    pageControlView->addSubview(pageLabel);
    // The scene button fills 160 to 240, just left of the right arrow at 250; the highlighted
    // state uses the '1' variant of its art.
    sceneButton = new Button(QRectF(160, 0, 80, 30));
    sceneButton->setImageForState(styled(QStringLiteral("FacScene/ma_xcan_btn")),
                                  ControlState::Normal);
    sceneButton->setImageForState(styled(QStringLiteral("FacScene/ma_xcan_btn1")),
                                  ControlState::Highlighted);
    sceneButton->addTarget(
        tool, [tool] { tool->clickSceneButton(); }, ControlEvent::TouchUpInside);
    pageControlView->addSubview(sceneButton);
    // The caption takes the button's own frame, so its title is centred on the pill.
    pageControlView->addSubview(
        captionLabel(sceneButton->frame(), QStringLiteral("FacSceneBtn_Scene"), kOnPillInk));

    // Holds both bottom rows at the same origin. The tool hands it to the base controller as its
    // bottom view.
    sceneBottomView = new View(kBottomFrame);
    sceneBottomView->setBackgroundColor(Qt::transparent);
    root->addSubview(sceneBottomView);

    bottomButtonView = new View(QRectF(QPointF(0, 0), kBottomFrame.size()));
    sceneBottomView->addSubview(bottomButtonView);
    // Listed card, holiday, classic, so holiday takes the middle slot and classic the right one.
    // The type numbers still follow categoryButton's mapping: 0 card, 1 classic, 2 holiday.
    const struct {
        QPointer<Button>* button;
        int type;
        const char* caption;
    } categories[] = {
        {&cardButton, 0, "FacSceneBtn_Card"},
        {&holidayButton, 2, "FacSceneBtn_Holiday"},
        {&classicButton, 1, "FacSceneBtn_Classic"},
    };
    // x steps through the slot edges 0, 106.67 and 213.33.
    qreal x = 0;
    for (const auto& category : categories) {
        // For the middle slot, left = 106.67 + 23.83 = 130.5.
        const qreal left = x + (kCategorySlot - kCategoryButton.width()) / 2;
        auto* button = new Button(QRectF(QPointF(left, 4), kCategoryButton));
        // Copied so each lambda captures its own type rather than the table row.
        const int type = category.type;
        button->addTarget(
            tool, [tool, type] { tool->clickBottomButton(type); }, ControlEvent::TouchUpInside);
        bottomButtonView->addSubview(button);
        *category.button = button;
        // The caption spans the whole slot at y 40 to 56, overlapping the lower part of the
        // 51-point button, which runs from 4 to 55.
        bottomButtonView->addSubview(
            captionLabel(QRectF(x, 40, kCategorySlot, 16), QString::fromLatin1(category.caption)));
        x += kCategorySlot;
    }
    // Must follow the loop, since it reads the three button pointers the loop filled; it marks
    // card as the starting choice.
    setCategoryButtons(0);

    // Same size and origin as the category row and added after it, so when shown it covers the
    // row.
    bottomToolBar = new View(QRectF(QPointF(0, 0), kBottomFrame.size()));
    bottomToolBarBackView = new ImageView(bottomToolBar->bounds());
    bottomToolBarBackView->setImage(styled(QStringLiteral("FacScene/fa_cjjm_bg")));
    bottomToolBar->addSubview(bottomToolBarBackView);
    const struct {
        QPointer<Button>* button;
        qreal x;
        const char* art;
        const char* title;
        void (FacSceneViewController::*action)();
    } bar[] = {
        {&editCancelButton, 20, "FacScene/fa_cfxz_btn", "FacSceneBtn_Reselect",
         &FacSceneViewController::pressReselect},
        {&editDoneButton, 180, "FacScene/fa_prev_btn", "FacSceneBtn_Preview",
         &FacSceneViewController::pressPreview},
    };
    for (const auto& entry : bar) {
        // Each pill is 120 by 40, 10 points down: Reselect spans 20 to 140 and Preview 180 to 300.
        auto* button = new Button(QRectF(entry.x, 10, 120, 40));
        const QString art = QString::fromLatin1(entry.art);
        button->setBackgroundImageForState(styled(art), ControlState::Normal);
        // The pressed look is the same art name with '1' appended.
        button->setBackgroundImageForState(styled(art + QLatin1Char('1')),
                                           ControlState::Highlighted);
        button->setTitleForState(localizedString(QString::fromLatin1(entry.title)),
                                 ControlState::Normal);
        button->setTitleColorForState(kOnPillInk, ControlState::Normal);
        // The pill's glyph takes its left end; the title centres in the rest.
        button->setTitleEdgeInsets(QMarginsF(kPillGlyphWidth, 0, 0, 0));
        const auto action = entry.action;
        button->addTarget(
            tool, [tool, action] { (tool->*action)(); }, ControlEvent::TouchUpInside);
        bottomToolBar->addSubview(button);
        *entry.button = button;
    }
    // Hidden until the tool fades it in on opening a scene, and faded out again when the chooser
    // returns.
    bottomToolBar->setAlpha(0);
    sceneBottomView->addSubview(bottomToolBar);
}

// Gives the chosen type the '1' art in its normal state and the others their plain art; every
// button shows the '1' art when pressed. With sceneType 1, only classic looks chosen; a value
// outside 0 to 2 leaves none chosen.
void FacSceneControls::setCategoryButtons(int sceneType) {
    for (int type = 0; type < 3; ++type) {
        Button* button = categoryButton(type);
        // A button that is not there is skipped, so a call before build changes nothing.
        if (button == nullptr) {
            continue;
        }
        const QString art = QString::fromLatin1(kCategoryArt[type]);
        const QString selected = art + QLatin1Char('1');
        button->setImageForState(styled(type == sceneType ? selected : art), ControlState::Normal);
        button->setImageForState(styled(selected), ControlState::Highlighted);
    }
}
