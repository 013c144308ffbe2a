/*
 * Builds and animates the editor's lower panel. build adds the shade, the menu view and the three
 * rows to the root, and applyTheme then fills their art and captions from FacMenuTable; it indexes
 * the lists that build fills, so it must run after build. showTools replaces the menu's tool
 * buttons, places the arrow and calls showOpen. slideClosed animates back to the closed frames and
 * hides the shade. The group lists share one index, the FacMenuGroup value.
 */
#include "factory/editor/FacToolMenu.h"

#include "factory/editor/FacNavigateButton.h"
#include "factory/editor/FactoryViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The shade laid over the photo while a menu is open.
const QRectF kCoverFrame(0, 44, 320, 232);
// Black at alpha 115 of 255. The shade's bottom edge, 44 + 232 = 276, meets the top of the closed
// first row.
const QColor kCoverColor(0, 0, 0, 115);
// The tool menu lies behind the rows: the rows part to show its upper band (most groups) or,
// when the second row moves up for hair, its lower band.
const QRectF kSecondMenuFrame(0, 264, 320, 192);
// In menu coordinates the two strips cover 18..105 and 105..192, which is 282..369 and 369..456 on
// screen.
const QRectF kSubviewImage1Frame(0, 18, 320, 87);
const QRectF kSubviewImage2Frame(0, 105, 320, 87);
// The three rows of the lower panel, closed and open.
const QRectF kFirstRowClosed(0, 276, 320, 93);
// showOpen always lifts the first row by 75, from 276 to 201, which opens 294..369. For hair the
// second row also rises by 75, to 294..381, so the open gap is 381..456 instead.
const QRectF kFirstRowOpen(0, 201, 320, 93);
const QRectF kSecondRowClosed(0, 369, 320, 87);
const QRectF kSecondRowHairOpen(0, 294, 320, 87);
const QRectF kThirdRow(0, 456, 320, 24);
const QRectF kHighlightLineFrame(0, 0, 320, 2);
// Four group buttons a row, each a plate with its icon and caption.
constexpr qreal kGroupButtonX = 8;
// Group button x is 8 + 80 × column, so 8, 88, 168 and 248.
constexpr qreal kGroupButtonStep = 80;
const QSizeF kGroupButtonSize(64, 62);
constexpr qreal kFirstRowButtonY = 6;
constexpr qreal kSecondRowButtonY = 4;
const QRectF kGroupIconInButton(14, 6, 36, 32);
// Both rects are relative to the button's origin. The label starts at -8 and is 80 wide, so its
// centre (32) matches the centre of the 64-wide button.
const QRectF kGroupLabelInButton(-8, 42, 80, 18);
constexpr qreal kGroupLabelFontSize = 12;
const QColor kGroupLabelShadow(30, 12, 0, 200);
// The badge on the scene button.
const QRectF kNewBadgeInButton(36, -2, 34, 18);
// The arrow under the open group's button.
constexpr qreal kArrowWidth = 35;
constexpr qreal kArrowHeight = 29;
// The arrow's top sits this far above the bottom of the group button.
constexpr qreal kArrowOverlap = 4;
constexpr qreal kHairArrowOverlap = 6;
// Tool buttons in the menu view.
const QSizeF kToolButtonSize(59, 51);
constexpr qreal kToolButtonY = 30;
// In menu coordinates the normal gap is 30..105 and the hair gap is 117..192, so buttons 51 high
// fit inside: 30..81 and 117..168.
constexpr qreal kHairToolButtonY = 117;
// The five places are 63 apart and the four places 76 apart. The two hair places are the second
// and fourth of the five.
constexpr qreal kFiveToolXs[] = {4, 67, 130, 193, 256};
constexpr qreal kFourToolXs[] = {17, 93, 169, 245};
constexpr qreal kHairToolXs[] = {67, 193};

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

ImageView* makeImageView(View* parent, const QRectF& frame) {
    auto* view = new ImageView(frame);
    parent->addSubview(view);
    return view;
}

}  // namespace

void FacToolMenu::build(View* root, std::function<void()> close) {
    // The shade starts hidden, transparent and ignoring touches; showOpen unhides it. Added first,
    // it lies under the menu and the rows.
    coverView = new View(kCoverFrame);
    coverView->setBackgroundColor(kCoverColor);
    coverView->setAlpha(0);
    coverView->setHidden(true);
    coverView->setUserInteractionEnabled(false);
    root->addSubview(coverView);
    CoveringView::hold(coverView, std::move(close));

    secondMenuView = new View(kSecondMenuFrame);
    root->addSubview(secondMenuView);
    subviewImageView1 = makeImageView(secondMenuView, kSubviewImage1Frame);
    subviewImageView2 = makeImageView(secondMenuView, kSubviewImage2Frame);

    buildRows(root);
}

void FacToolMenu::buildRows(View* root) {
    firstRowView = new View(kFirstRowClosed);
    secondRowView = new View(kSecondRowClosed);
    thirdRowView = new View(kThirdRow);
    firstRowImageView = makeImageView(firstRowView, QRectF(QPointF(), kFirstRowClosed.size()));
    secondRowImageView = makeImageView(secondRowView, QRectF(QPointF(), kSecondRowClosed.size()));
    thirdRowImageView = makeImageView(thirdRowView, QRectF(QPointF(), kThirdRow.size()));
    for (View* row : {firstRowView.data(), secondRowView.data(), thirdRowView.data()}) {
        // One highlight line lies along the top edge of each row, in the order first, second,
        // third.
        highlightLineImageViews.append(makeImageView(row, kHighlightLineFrame));
    }

    for (int i = 0; i < FacMenuTable::kGroupCount; ++i) {
        // Indices 0..3 go to the first row and 4..7 to the second, with i % 4 as the column. For
        // example Hair (4) sits at (8, 4) in the second row and Scene (7) at (248, 4).
        const bool firstRow = i < FacMenuTable::kGroupCount / 2;
        View* row = firstRow ? firstRowView : secondRowView;
        const QPointF origin(kGroupButtonX + kGroupButtonStep * (i % 4),
                             firstRow ? kFirstRowButtonY : kSecondRowButtonY);
        auto* button = new Button(QRectF(origin, kGroupButtonSize));
        row->addSubview(button);
        groupButtons.append(button);
        // Icon and label are siblings of the button in the row, added after it, so they lie above
        // it.
        groupImageViews.append(makeImageView(row, kGroupIconInButton.translated(origin)));
        auto* label = new Label(kGroupLabelInButton.translated(origin));
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setShadowColor(kGroupLabelShadow);
        label->setShadowOffset(QPointF(0, 1));
        label->setFont(Font::boldSystemFontOfSize(kGroupLabelFontSize));
        label->setTextAlignment(TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        row->addSubview(label);
        groupLabels.append(label);
    }
    // Needs the loop above to have run. Scene's origin (248, 4) puts the badge at (284, 2), so it
    // reaches past the button's right edge.
    const QPointF scene = groupButtons[static_cast<int>(FacMenuGroup::Scene)]->frame().topLeft();
    newView = makeImageView(secondRowView, kNewBadgeInButton.translated(scene));

    // The arrow starts in the first row, invisible; showOpen moves it to the row of the open
    // group.
    arrowImageView = makeImageView(firstRowView, QRectF(0, 0, kArrowWidth, kArrowHeight));
    arrowImageView->setAlpha(0);

    // Bottom to top: the third row, the second, the first (its arrow reaches over the menu).
    root->addSubview(thirdRowView);
    root->addSubview(secondRowView);
    root->addSubview(firstRowView);
}

void FacToolMenu::applyTheme() {
    PublicStyleManager& theme = PublicStyleManager::sharedPublicStyleManager();
    const QImage groupArt = styled(QStringLiteral("FacHome/fa_icon_btn"));
    // Index i reads groups()[i] and the i-th button, icon and label, which all follow the same
    // enum order.
    for (int i = 0; i < FacMenuTable::kGroupCount; ++i) {
        const FacMenuGroupEntry& entry = FacMenuTable::groups()[i];
        groupButtons[i]->setImageForState(groupArt, ControlState::Normal);
        groupImageViews[i]->setImage(styled(entry.iconArt));
        groupLabels[i]->setText(localizedString(entry.labelKey));
    }
    firstRowImageView->setImage(styled(QStringLiteral("FacHome/fa_slb_bg")));
    secondRowImageView->setImage(styled(QStringLiteral("FacHome/fa_xlb_bg")));
    thirdRowImageView->setImage(styled(QStringLiteral("FacHome/fa_dxlb_bg")));
    // The same jpg background serves both menu strips.
    const QImage menuBackground = theme.getStyledImageWithTypeWithType(
        QStringLiteral("FacHome/fa_zqb_bg"), QStringLiteral("jpg"));
    subviewImageView1->setImage(menuBackground);
    subviewImageView2->setImage(menuBackground);
    arrowImageView->setImage(styled(QStringLiteral("FacHome/fa_sjz")));
    newView->setImage(styled(QStringLiteral("Home/JigSaw/new")));
    for (ImageView* line : highlightLineImageViews) {
        line->setImage(styled(QStringLiteral("FacHome/fa_lx")));
    }
}

Button* FacToolMenu::groupButton(FacMenuGroup group) const {
    const int i = static_cast<int>(group);
    // Returns null before build, or when the stored button has been destroyed.
    return i < groupButtons.size() ? groupButtons[i].data() : nullptr;
}

Label* FacToolMenu::groupLabel(FacMenuGroup group) const {
    const int i = static_cast<int>(group);
    return i < groupLabels.size() ? groupLabels[i].data() : nullptr;
}

ImageView* FacToolMenu::groupImageView(FacMenuGroup group) const {
    const int i = static_cast<int>(group);
    return i < groupImageViews.size() ? groupImageViews[i].data() : nullptr;
}

// Only FacNavigateButton subviews are returned, in the order showTools added them; the two
// background image views are skipped.
QList<FacNavigateButton*> FacToolMenu::menuButtons() const {
    QList<FacNavigateButton*> buttons;
    if (secondMenuView) {
        for (View* subview : secondMenuView->subviews()) {
            if (auto* button = qobject_cast<FacNavigateButton*>(subview)) {
                buttons.append(button);
            }
        }
    }
    return buttons;
}

int FacToolMenu::groupIndexOf(const Button* button) const {
    for (int i = 0; i < groupButtons.size(); ++i) {
        // The null check stops a null argument from matching an entry whose button has been
        // destroyed.
        if (button != nullptr && groupButtons[i] == button) {
            return i;
        }
    }
    return -1;
}

void FacToolMenu::showTools(FacMenuGroup group, FactoryViewController* tool) {
    // The previous menu's buttons go; the background pictures stay.
    for (View* subview : QList<View*>(secondMenuView->subviews())) {
        if (qobject_cast<ImageView*>(subview) == nullptr) {
            subview->removeFromSuperview();
            subview->deleteLater();
        }
    }

    const bool hair = group == FacMenuGroup::Hair;
    // Dereferenced without a check, so build must have run. The frame is in the coordinates of the
    // button's row.
    const QRectF button = groupButton(group)->frame();
    const qreal overlap = hair ? kHairArrowOverlap : kArrowOverlap;
    // Example: Color's button (88, 6, 64, 62) puts the arrow at x = 88 + 29 / 2 = 102.5 and y = 6
    // + 62 − 4 = 64. Hair's button (8, 4) gives 22.5 and 60.
    arrowImageView->setFrame(QRectF(button.x() + (button.width() - kArrowWidth) * 0.5,
                                    button.y() + button.height() - overlap, kArrowWidth,
                                    kArrowHeight));
    showOpen(hair);

    const QList<FacMenuTool>& tools = FacMenuTable::entry(group).tools;
    for (int i = 0; i < tools.size(); ++i) {
        qreal x = 0;
        // The modulo keeps the index inside each table, so a group with more tools would reuse
        // places.
        if (hair) {
            x = kHairToolXs[i % 2];
        } else if (tools.size() == 4) {
            x = kFourToolXs[i % 4];
        } else {
            x = kFiveToolXs[i % 5];
        }
        auto* toolButton = new FacNavigateButton(
            QRectF(QPointF(x, hair ? kHairToolButtonY : kToolButtonY), kToolButtonSize));
        toolButton->setImageForState(styled(tools[i].art), ControlState::Normal);
        // The highlighted art is the normal name plus "1", for example "FacHome/fa_ld_btn1".
        toolButton->setImageForState(styled(tools[i].art + QLatin1Char('1')),
                                     ControlState::Highlighted);
        toolButton->setToControllerName(tools[i].className);
        toolButton->showButtonLabel(localizedString(tools[i].labelKey));
        // The lambda checks the guarded pointer, so a button already destroyed by a later
        // showTools is never passed on.
        const QPointer<FacNavigateButton> guarded(toolButton);
        toolButton->addTarget(
            tool,
            [tool, guarded] {
                if (guarded) {
                    tool->navigateToViewController(guarded);
                }
            },
            ControlEvent::TouchUpInside);
        secondMenuView->addSubview(toolButton);
    }
}

void FacToolMenu::showOpen(bool hair) {
    // The arrow frame from showTools is in the coordinates of the group's row, so the arrow is
    // moved into that row first.
    View* row = hair ? secondRowView : firstRowView;
    if (arrowImageView->superview() != row) {
        arrowImageView->removeFromSuperview();
        row->addSubview(arrowImageView);
    }
    arrowImageView->setAlpha(0);
    // Unhidden before the animation so that the fade from alpha 0 can be seen.
    coverView->setHidden(false);
    View* arrow = arrowImageView;
    View* first = firstRowView;
    View* second = secondRowView;
    View* third = thirdRowView;
    View* cover = coverView;
    Animation::animate(FactoryViewController::kMenuSeconds, [=] {
        arrow->setAlpha(1);
        first->setFrame(kFirstRowOpen);
        second->setFrame(hair ? kSecondRowHairOpen : kSecondRowClosed);
        third->setFrame(kThirdRow);
        cover->setAlpha(1);
    });
}

// Every row returns to its closed frame. The completion runs after the animation whatever its
// finished flag is, and only if it is set.
void FacToolMenu::slideClosed(std::function<void()> completion) {
    View* arrow = arrowImageView;
    View* first = firstRowView;
    View* second = secondRowView;
    View* third = thirdRowView;
    View* cover = coverView;
    Animation::animate(
        FactoryViewController::kMenuSeconds,
        [=] {
            arrow->setAlpha(0);
            first->setFrame(kFirstRowClosed);
            second->setFrame(kSecondRowClosed);
            third->setFrame(kThirdRow);
            cover->setAlpha(0);
        },
        [cover = QPointer<View>(cover), completion = std::move(completion)](bool) {
            // Closed, the shade hands the keys back; a menu opened meanwhile keeps it.
            if (cover && cover->alpha() == 0) {
                // Guarded by a QPointer in case the shade is destroyed during the animation.
                cover->setHidden(true);
            }
            if (completion) {
                completion();
            }
        });
}
