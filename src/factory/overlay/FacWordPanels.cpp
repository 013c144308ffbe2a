/*
 * Builds the word tool's bottom panel strip: three 320-wide panels for colour, font and style,
 * laid side by side and clipped to one panel. The strip slides out from behind the bottom bar.
 * loadContents gathers the font families with matching title fonts, build makes the strip and
 * panels, and loadButtons makes the buttons and passes each through the tool's ViewAddSubview
 * calls. The add Button methods place a button, grow the scroll size and mark the first one added;
 * markButton keeps one marked button per panel.
 */
#include "factory/overlay/FacWordPanels.h"

#include <array>

#include "factory/overlay/FacWordViewController.h"
#include "factory/overlay/OverlayFontList.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// Channels run from 0 to 255; brushColor scales them to 0 to 1.
struct BrushColorEntry {
    int red;
    int green;
    int blue;
};

// The text palette; swatch art "FacDoodle/fa_tyjm_rs%d" shows entry i as number i + 1.
constexpr std::array<BrushColorEntry, FacWordPanels::kBrushColorCount> BRUSHCOLOR = {{
    {222, 128, 128}, {255, 0, 0},   {132, 20, 20}, {94, 194, 194},  {20, 210, 210},  {18, 95, 95},
    {219, 165, 110}, {255, 153, 0}, {128, 65, 10}, {185, 155, 255}, {97, 100, 206},  {30, 30, 216},
    {255, 250, 167}, {255, 255, 0}, {218, 175, 0}, {236, 135, 233}, {102, 0, 204},   {109, 19, 109},
    {122, 210, 122}, {35, 213, 35}, {32, 122, 32}, {255, 255, 255}, {144, 144, 144}, {0, 0, 0},
}};

// The strip starts at this bar's top, y 400, behind the bar.
constexpr QRectF kBottomBarFrame(0, 400, 320, 60);
constexpr QSizeF kPanelStripSize(320, 50);
constexpr qreal kPanelWidth = 320;
constexpr qreal kSwatchX = 8;
// Swatch i starts at 8 + 52 * i: swatch 2 spans x 112 to 161, leaving a 3-point gap before the
// next swatch.
constexpr qreal kSwatchStep = 52;
constexpr QSizeF kSwatchSize(49, 40);
constexpr qreal kPanelButtonY = 4;
constexpr qreal kStyleX = 50;
// Style button i starts at 50 + 80 * i, so buttons 0 to 2 lie at 50, 130 and 210; button 2 ends at
// 269, inside the 290 content width.
constexpr qreal kStyleStep = 80;
constexpr QSizeF kStyleSize(59, 42);
constexpr qreal kStyleContentWidth = 290;
constexpr qreal kTitleFontSize = 17;
constexpr double kSlideSeconds = 0.3;

// For each style, the normal image comes first and the selected image second.
constexpr std::array<std::array<const char*, 2>, FacWordPanels::kStyleCount> kStyleArt = {{
    {"FacWordView/fa_wxkj_bg", "FacWordView/fa_xxkj_bg"},
    {"FacWordView/fa_wxkz_bg", "FacWordView/fa_xxkz_bg"},
    {"FacWordView/fa_wxky_bg", "FacWordView/fa_xxky_bg"},
}};

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Overload for plain Latin-1 art names.
QImage styled(const char* name) {
    return styled(QString::fromLatin1(name));
}

}  // namespace

// An index outside the palette gives white. Otherwise each channel is divided by 255: {255, 153,
// 0} gives (1.0, 0.6, 0.0), fully opaque.
QColor FacWordPanels::brushColor(int index) {
    if (index < 0 || index >= kBrushColorCount) {
        return Qt::white;
    }
    const BrushColorEntry& entry = BRUSHCOLOR[size_t(index)];
    return QColor::fromRgbF(float(entry.red) / 255, float(entry.green) / 255,
                            float(entry.blue) / 255, 1.0F);
}

FacWordPanels::Contents FacWordPanels::loadContents() {
    Contents contents;
    contents.families = OverlayFontList::families();
    // titleFonts runs parallel to families: entry i is family i at size 17.
    contents.titleFonts.reserve(contents.families.size());
    for (const QString& family : contents.families) {
        contents.titleFonts.append(Font::fontWithNameSize(family, kTitleFontSize));
    }
    return contents;
}

void FacWordPanels::build(View* root, View* bottom) {
    // The panel strip lies behind the bottom bar when lowered.
    bottomScrollView = new View(QRectF(QPointF(0, kBottomBarFrame.y()), kPanelStripSize));
    // Clipping shows only 320 points of the 960-wide content view.
    bottomScrollView->setClipsToBounds(true);
    root->insertSubviewBelowSubview(bottomScrollView, bottom);
    bottomScrollViewBGImageView = new ImageView(QRectF(QPointF(0, 0), kPanelStripSize));
    bottomScrollView->addSubview(bottomScrollViewBGImageView);
    contentView = new View(QRectF(0, 0, 3 * kPanelWidth, kPanelStripSize.height()));
    bottomScrollView->addSubview(contentView);
    // Panel i sits at x 320 * i in the content view: colour at 0, font at 320, style at 640.
    const auto panel = [this](int index) {
        auto* scroll =
            new ScrollView(QRectF(kPanelWidth * index, 0, kPanelWidth, kPanelStripSize.height()));
        scroll->setBackgroundColor(Qt::transparent);
        contentView->addSubview(scroll);
        return scroll;
    };
    colorView = panel(0);
    fontView = panel(1);
    styleView = panel(2);
}

void FacWordPanels::loadButtons(FacWordViewController* tool, const Contents& contents) {
    const StretchableImage tile(styled("fa_xk_bg"));
    const StretchableImage markedTile(styled("fa_xzk_btn"));
    for (int i = 0; i < kBrushColorCount; ++i) {
        auto* swatch =
            new Button(QRectF(QPointF(kSwatchX + kSwatchStep * i, kPanelButtonY), kSwatchSize));
        swatch->setBackgroundImageForState(tile, ControlState::Normal);
        swatch->setBackgroundImageForState(markedTile, ControlState::Selected);
        swatch->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_rs%1").arg(i + 1)),
                                 ControlState::Normal);
        // Colour tags are offset by kColorTagBase, while font and style buttons are tagged with
        // their bare index.
        swatch->setTag(kColorTagBase + i);
        swatch->addTarget(
            tool, [tool, swatch] { tool->colorSelectedAction(swatch); },
            ControlEvent::TouchUpInside);
        tool->colorViewAddSubview(swatch);
    }
    // Kept in step with the font buttons: the button tagged i shows family i.
    fontFamilies = contents.families;
    for (int i = 0; i < fontFamilies.size(); ++i) {
        auto* button =
            new Button(QRectF(QPointF(kSwatchX + kSwatchStep * i, kPanelButtonY), kSwatchSize));
        button->setBackgroundImageForState(tile, ControlState::Normal);
        button->setBackgroundImageForState(markedTile, ControlState::Selected);
        for (const ControlState state :
             {ControlState::Normal, ControlState::Highlighted, ControlState::Selected}) {
            button->setTitleForState(QStringLiteral("A"), state);
            button->setTitleColorForState(Qt::black, state);
        }
        // QList::value gives a default font if titleFonts is shorter than families.
        button->titleLabel()->setFont(contents.titleFonts.value(i));
        button->setAdjustsImageWhenHighlighted(false);
        button->setTag(i);
        button->addTarget(
            tool, [tool, button] { tool->fontSelectedAction(button); },
            ControlEvent::TouchUpInside);
        tool->fontViewAddSubview(button);
    }
    for (int i = 0; i < kStyleCount; ++i) {
        auto* button =
            new Button(QRectF(QPointF(kStyleX + kStyleStep * i, kPanelButtonY), kStyleSize));
        button->setImageForState(styled(kStyleArt[size_t(i)][0]), ControlState::Normal);
        button->setImageForState(styled(kStyleArt[size_t(i)][1]), ControlState::Selected);
        button->setTag(i);
        button->addTarget(
            tool, [tool, button] { tool->styleSelectedAction(button); },
            ControlEvent::TouchUpInside);
        tool->styleViewAddSubview(button);
    }
}

void FacWordPanels::addColorButton(Button* button) {
    colorView->addSubview(button);
    colorView->setContentSize(
        QSizeF(button->frame().right() + kSwatchStep - kSwatchSize.width(), kSwatchSize.height()));
    // Only the first button added to a panel is marked, as its starting choice.
    if (!currentSelectedColorButton) {
        markButton(currentSelectedColorButton, button);
    }
}

void FacWordPanels::addFontButton(Button* button) {
    fontView->addSubview(button);
    fontView->setContentSize(
        QSizeF(button->frame().right() + kSwatchStep - kSwatchSize.width(), kSwatchSize.height()));
    if (!currentSelectedFontButton) {
        markButton(currentSelectedFontButton, button);
    }
}

void FacWordPanels::addStyleButton(Button* button) {
    styleView->addSubview(button);
    // The style content width is fixed rather than grown per button.
    styleView->setContentSize(QSizeF(kStyleContentWidth, kStyleSize.height()));
    if (!currentSelectedStyleButton) {
        markButton(currentSelectedStyleButton, button);
    }
}

// Marking the already-marked button does nothing. Otherwise the old mark is cleared, the tapped
// button is selected and the reference is updated. tapped must not be null.
void FacWordPanels::markButton(QPointer<Button>& marked, Button* tapped) {
    if (marked == tapped) {
        return;
    }
    if (marked) {
        marked->setSelected(false);
    }
    tapped->setSelected(true);
    marked = tapped;
}

void FacWordPanels::raise(View* bottom, bool raised, bool animated) {
    View* strip = bottomScrollView;
    // Does nothing before build or without a bottom bar.
    if (!strip || !bottom) {
        return;
    }
    const QRectF frame = strip->frame();
    // Raised puts the strip's bottom on the bar's top: a bar at y 400 and a 50-tall strip give
    // 350. Lowered returns the strip to 400, behind the bar.
    const qreal y = raised ? bottom->frame().y() - frame.height() : bottom->frame().y();
    const QRectF target(QPointF(frame.x(), y), frame.size());
    if (animated) {
        Animation::animate(kSlideSeconds, [strip, target] { strip->setFrame(target); });
    } else {
        strip->setFrame(target);
    }
}

void FacWordPanels::showPanel(int panel) {
    View* content = contentView;
    // The content view shifts left by 320 per panel: panel 2 moves it to x -640, which shows the
    // style panel.
    const QRectF target(-kPanelWidth * panel, 0, 3 * kPanelWidth, kPanelStripSize.height());
    Animation::animate(kSlideSeconds, [content, target] { content->setFrame(target); });
}
