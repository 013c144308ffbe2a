// FacWordPanels: the word tool's three panels (colours, fonts, alignments) side by side on one
// strip that rises above the bottom bar when a panel tab is chosen and hides behind it otherwise.
// Each panel marks one button, the first until the user taps another. The palette of text colours
// lives here too. Main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace platform {
class Button;
class ImageView;
class ScrollView;
class View;
}  // namespace platform
class FacWordViewController;

class FacWordPanels {
public:
    static constexpr int kBrushColorCount = 24;
    static constexpr int kColorTagBase = 300;
    static constexpr int kStyleCount = 3;

    // What a worker prepares for the panels: the font families and each at the title size.
    struct Contents {
        QStringList families;
        QList<QFont> titleFonts;
    };

    // Colour i of the palette (alpha 1); i outside the palette gives white.
    static QColor brushColor(int index);
    // Reads the font families; safe on a worker thread.
    static Contents loadContents();

    // Builds the strip into `root`, below `bottom` (the bottom bar).
    void build(platform::View* root, platform::View* bottom);
    // Makes the panels' buttons; each is added through the tool, taps go to the tool's actions.
    void loadButtons(FacWordViewController* tool, const Contents& contents);
    void addColorButton(platform::Button* button);
    void addFontButton(platform::Button* button);
    void addStyleButton(platform::Button* button);
    // Marks `tapped` and unmarks the button marked before.
    static void markButton(QPointer<platform::Button>& marked, platform::Button* tapped);
    // Slides panel 0, 1 or 2 into sight.
    void showPanel(int panel);
    // Raises the strip above `bottom` or lowers it behind.
    void raise(platform::View* bottom, bool raised, bool animated);

    QPointer<platform::View> bottomScrollView;
    QPointer<platform::ImageView> bottomScrollViewBGImageView;
    QPointer<platform::View> contentView;
    QPointer<platform::ScrollView> colorView;
    QPointer<platform::ScrollView> fontView;
    QPointer<platform::ScrollView> styleView;
    QPointer<platform::Button> currentSelectedColorButton;
    QPointer<platform::Button> currentSelectedFontButton;
    QPointer<platform::Button> currentSelectedStyleButton;
    QStringList fontFamilies;
};
