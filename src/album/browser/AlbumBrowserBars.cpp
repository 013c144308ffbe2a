/*
 * Builds every control of the browser screen into a root view and later gives them art, texts and
 * actions. The order of addSubview sets the stacking: the background first, the search view under
 * the top bar, the two panels inside hidden clipping views, the bottom bar, the multi-select bar
 * on the same frame, and last a hidden button covering the bottom bar. setUpArtAndTexts and
 * connectActions work through the pointers the constructor fills, so they must run after it.
 * showChosenCount and markSortType then update the multi-select bar and the sort panel as the
 * browser's state changes. Sort types are list indexes 0 to 3 throughout.
 */
#include "album/browser/AlbumBrowserBars.h"

#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumImageBrowserController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Top bar: the album colour's strip, back on the left, import and multi-select on the right.
constexpr QRectF kTopBarFrame(0, 0, 320, 44);
// The title fills the gap between the back button (ending at 68) and the import button (starting
// at 224).
constexpr QRectF kTitleFrame(72, 0, 148, 44);
constexpr QRectF kBackFrame(4, 5, 64, 35);
constexpr QRectF kImportFrame(224, 5, 44, 35);
// Ends at 316, four points in from the 320-point bar's right edge.
constexpr QRectF kEditListFrame(272, 5, 44, 35);
// Bottom bar and the multi-select bar in its place.
constexpr QRectF kBottomBarFrame(0, 440, 320, 40);
constexpr qreal kBarButtonWidth = 52;
constexpr qreal kBarButtonHeight = 36;
// Three of these across the bottom bar leave 32 points for gaps.
constexpr QSizeF kEditButtonSize(96, 32);
// Panels: a card with a title and large buttons, each captioned.
constexpr QRectF kStylePanelFrame(50, 440, 220, 156);
constexpr QRectF kSortPanelFrame(20, 440, 280, 176);
// A width of 0 here; makePanel uses the panel's own width in its place.
constexpr QRectF kPanelTitleFrame(0, 6, 0, 24);  // the panel's width
constexpr QSizeF kPanelButtonSize(60, 52);
constexpr qreal kCaptionHeight = 16;
// Buttons begin under the 24-point title at y 6; each row takes a button's 52 points plus a
// 16-point caption.
constexpr qreal kPanelButtonsTop = 32;
// Search: the bar waits behind the top bar and slides down under it.
constexpr QRectF kSearchViewFrame(0, 0, 320, 96);
constexpr QRectF kSearchBarFrame(0, 0, 320, 44);
constexpr QRectF kSearchFieldFrame(8, 7, 236, 30);
// The field spans 8 to 244 and the cancel button 250 to 314, leaving 6 points between them.
constexpr QRectF kSearchCancelFrame(250, 7, 64, 30);

const QColor kCaptionColor(0x4a, 0x2c, 0x18);
const QColor kBarTextColor(255, 244, 222);
const QColor kSearchBarColor(0x6b, 0x44, 0x23);

Button* makeButton(const QRectF& frame) {
    auto* button = new Button(frame);
    button->setBackgroundColor(Qt::transparent);
    return button;
}

// Captions take no touches, so a caption laid over a button lets taps through to it.
Label* makeCaption(const QRectF& frame, const QColor& color, qreal size) {
    auto* label = new Label(frame);
    label->setFont(Font::boldSystemFontOfSize(size));
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setUserInteractionEnabled(false);
    return label;
}

// An empty selected name sets only the Normal image. Otherwise the second image goes to
// selectedState, which defaults to Selected.
void setArt(Button* button, const QString& normal, const QString& selected,
            ControlState selectedState = ControlState::Selected) {
    button->setImageForState(albumbrowser::styledImage(normal), ControlState::Normal);
    if (!selected.isEmpty()) {
        button->setImageForState(albumbrowser::styledImage(selected), selectedState);
    }
}

void setBackgroundArt(Button* button, const QString& normal, const QString& highlighted) {
    button->setBackgroundImageForState(albumbrowser::styledImage(normal), ControlState::Normal);
    button->setBackgroundImageForState(albumbrowser::styledImage(highlighted),
                                       ControlState::Highlighted);
}

// A panel button with its caption under it, at column `column` of `columns` in row `row`.
void addPanelButton(View* panel, int column, int columns, int row, Button** button,
                    Label** caption) {
    const qreal width = panel->bounds().width() / columns;
    const QRectF area(width * column,
                      kPanelButtonsTop + row * (kPanelButtonSize.height() + kCaptionHeight), width,
                      kPanelButtonSize.height());
    *button = makeButton(QRectF(area.center().x() - kPanelButtonSize.width() / 2, area.top(),
                                kPanelButtonSize.width(), kPanelButtonSize.height()));
    *caption =
        makeCaption(QRectF(area.left(), area.bottom(), width, kCaptionHeight), kCaptionColor, 12);
    panel->addSubview(*button);
    panel->addSubview(*caption);
}

// The switch view covers the area above the bottom bar and clips to it, so a panel at y 440 lies
// outside it and is not drawn; sliding the panel's top up brings it into view. It returns the
// panel and fills the three out-parameters.
View* makePanel(View* root, const QRectF& switchArea, const QRectF& frame, View** switchView,
                ImageView** background, Label** title) {
    *switchView = new View(switchArea);
    (*switchView)->setBackgroundColor(Qt::transparent);
    (*switchView)->setClipsToBounds(true);
    // Out only while its panel is: shown, it holds the keys.
    (*switchView)->setHidden(true);
    root->addSubview(*switchView);
    auto* panel = new View(frame);
    panel->setBackgroundColor(Qt::transparent);
    *background = new ImageView(panel->bounds());
    panel->addSubview(*background);
    *title = makeCaption(QRectF(kPanelTitleFrame.x(), kPanelTitleFrame.y(), frame.width(),
                                kPanelTitleFrame.height()),
                         kCaptionColor, 15);
    panel->addSubview(*title);
    (*switchView)->addSubview(panel);
    return panel;
}

}  // namespace

AlbumBrowserBars::AlbumBrowserBars(View* root) {
    const QRectF screen = root->bounds();
    // Added first, the full-screen background lies behind every other control.
    bgImageView = new ImageView(screen);
    bgImageView->setContentMode(ContentMode::ScaleAspectFill);
    root->addSubview(bgImageView);

    // The search field lies under the top bar until it is opened.
    searchView = new View(kSearchViewFrame);
    searchView->setBackgroundColor(Qt::transparent);
    // The search view is hidden until the search opens.
    searchView->setHidden(true);
    searchBar = new View(kSearchBarFrame);
    searchBar->setBackgroundColor(kSearchBarColor);
    searchField = new TextField(kSearchFieldFrame);
    searchField->setBorderStyle(TextBorderStyle::RoundedRect);
    searchField->setFont(Font::systemFontOfSize(15));
    searchField->setReturnKeyType(ReturnKeyType::Search);
    searchField->setClearButtonMode(TextFieldViewMode::WhileEditing);
    // The cancel button is built with the rounded-rect type; it gets its title in
    // setUpArtAndTexts.
    searchCancelButton = new Button(ButtonType::RoundedRect, kSearchCancelFrame);
    searchBar->addSubview(searchField);
    searchBar->addSubview(searchCancelButton);
    searchView->addSubview(searchBar);
    // Added before the top bar, so while the bar is at y 0 the top bar covers it.
    root->addSubview(searchView);

    topbarBGImageView = new ImageView(kTopBarFrame);
    root->addSubview(topbarBGImageView);
    titleLabel = makeCaption(kTitleFrame, kBarTextColor, 18);
    titleLabel->setShadowColor(QColor(40, 20, 5, 200));
    titleLabel->setShadowOffset(QPointF(0, 1));
    root->addSubview(titleLabel);
    backButton = makeButton(kBackFrame);
    importButton = makeButton(kImportFrame);
    editListButton = makeButton(kEditListFrame);
    root->addSubview(backButton);
    root->addSubview(importButton);
    root->addSubview(editListButton);

    // From y 0 down to the bottom bar's top (440), as wide as the root.
    const QRectF aboveBottomBar(0, 0, screen.width(), kBottomBarFrame.top());
    styleButtonView = makePanel(root, aboveBottomBar, kStylePanelFrame, &styleSwitchView,
                                &styleSelectBGImageView, &styleSelectTitleLabel);
    addPanelButton(styleButtonView, 0, 2, 0, &listStyleButton, &listStyleLabel);
    addPanelButton(styleButtonView, 1, 2, 0, &gridStyleButton, &gridStyleLabel);
    sortButtonView = makePanel(root, aboveBottomBar, kSortPanelFrame, &sortSwitchView,
                               &sortSelectBGImageView, &sortSelectTitleLabel);
    // type % 2 gives the column and type / 2 the row: 0 → (0,0), 1 → (1,0), 2 → (0,1), 3 → (1,1).
    // Append order keeps the list index equal to the sort type, which markSortType and
    // connectActions rely on.
    for (int type = 0; type < 4; ++type) {
        Button* button = nullptr;
        Label* caption = nullptr;
        addPanelButton(sortButtonView, type % 2, 2, type / 2, &button, &caption);
        sortButtons.append(button);
        sortLabels.append(caption);
    }

    bottomBarBGImageView = new ImageView(kBottomBarFrame);
    root->addSubview(bottomBarBGImageView);
    // barView shares the bottom bar's frame, so its buttons' frames are relative to the bar.
    barView = new View(kBottomBarFrame);
    barView->setBackgroundColor(Qt::transparent);
    // (320 − 4 × 52) / 5 = 22.4, so the buttons sit at x 22.4, 96.8, 171.2 and 245.6, each 2
    // points from the bar's top ((40 − 36) / 2).
    const qreal gap = (kBottomBarFrame.width() - 4 * kBarButtonWidth) / 5;
    Button** barButtons[] = {&optionButton, &styleButton, &sortButton, &searchButton};
    for (int i = 0; i < 4; ++i) {
        *barButtons[i] = makeButton(QRectF(gap + i * (kBarButtonWidth + gap),
                                           (kBottomBarFrame.height() - kBarButtonHeight) / 2,
                                           kBarButtonWidth, kBarButtonHeight));
        barView->addSubview(*barButtons[i]);
    }
    root->addSubview(barView);

    editBarView = new View(kBottomBarFrame);
    editBarView->setBackgroundColor(Qt::transparent);
    // (320 − 3 × 96) / 4 = 8, giving x 8, 112 and 216, each 4 points from the top ((40 − 32) / 2).
    const qreal editGap = (kBottomBarFrame.width() - 3 * kEditButtonSize.width()) / 4;
    Button** editButtons[] = {&deleteButton, &moveButton, &cancelButton};
    Label** editLabels[] = {&deleteLabel, &moveLabel, &cancelLabel};
    for (int i = 0; i < 3; ++i) {
        const QRectF frame(QPointF(editGap + i * (kEditButtonSize.width() + editGap),
                                   (kBottomBarFrame.height() - kEditButtonSize.height()) / 2),
                           kEditButtonSize);
        *editButtons[i] = makeButton(frame);
        // The caption is the label over the button; the button's own title stays unseen.
        (*editButtons[i])->setTitleColorForState(Qt::transparent, ControlState::Normal);
        *editLabels[i] = makeCaption(frame, kBarTextColor, 14);
        editBarView->addSubview(*editButtons[i]);
        editBarView->addSubview(*editLabels[i]);
    }
    // It lies on the same frame over barView, so a later subview draws above the earlier one.
    root->addSubview(editBarView);

    // Added last, it covers both bottom bars; it is hidden only in setUpArtAndTexts, and the
    // panels show it while one is out.
    hiddenButtonInBottomBar = makeButton(kBottomBarFrame);
    root->addSubview(hiddenButtonInBottomBar);
}

// Needs the constructor's controls. The three top-bar buttons get no selected image, so they only
// show art for Normal.
void AlbumBrowserBars::setUpArtAndTexts() {
    setArt(backButton, QStringLiteral("FacTopBar/fa_qx_btn"), {});
    setArt(importButton, QStringLiteral("AlbumBrowser/al_jh_btn"), {});
    setArt(editListButton, QStringLiteral("AlbumBrowser/al_tc_btn"), {});
    bgImageView->setImage(albumbrowser::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1")));
    bottomBarBGImageView->setImage(
        albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_xl_bg")));
    setArt(optionButton, QStringLiteral("AlbumBrowser/al_sz_btn"),
           QStringLiteral("AlbumBrowser/al_sz_btn1"));
    setArt(styleButton, QStringLiteral("AlbumBrowser/al_pl_btn"),
           QStringLiteral("AlbumBrowser/al_pl_btn1"));
    setArt(sortButton, QStringLiteral("AlbumBrowser/al_zk_btn"),
           QStringLiteral("AlbumBrowser/al_zk_btn1"));
    setArt(searchButton, QStringLiteral("AlbumBrowser/al_ss_btn"),
           QStringLiteral("AlbumBrowser/al_ss_btn1"));

    // The same card art is the background of both panels.
    const QImage panel = albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_xc_bg"));
    styleSelectBGImageView->setImage(panel);
    sortSelectBGImageView->setImage(panel);
    styleSelectTitleLabel->setText(localizedString(QStringLiteral("View Style")));
    sortSelectTitleLabel->setText(localizedString(QStringLiteral("Sort By")));
    setArt(listStyleButton, QStringLiteral("AlbumBrowser/al_lb_btn"),
           QStringLiteral("AlbumBrowser/al_lb_btn1"));
    listStyleLabel->setText(localizedString(QStringLiteral("List Style")));
    setArt(gridStyleButton, QStringLiteral("AlbumBrowser/al_wg_btn"),
           QStringLiteral("AlbumBrowser/al_wg_btn1"));
    gridStyleLabel->setText(localizedString(QStringLiteral("Grid Style")));
    // Both tables are indexed by sort type and must stay in step with the four sortButtons; the
    // titles are keys for localizedString.
    static const char* const kSortArt[] = {"al_amz", "al_cjrq", "al_xgrq", "al_xj"};
    static const char* const kSortTitles[] = {"Title", "Date Created", "Date Modified", "Star"};
    for (int type = 0; type < 4; ++type) {
        const QString art = QStringLiteral("AlbumBrowser/") + QLatin1String(kSortArt[type]);
        setArt(sortButtons.at(type), art + QStringLiteral("_btn"), art + QStringLiteral("_btn1"));
        sortLabels.at(type)->setText(localizedString(QLatin1String(kSortTitles[type])));
    }

    setBackgroundArt(deleteButton, QStringLiteral("AlbumBrowser/al_sc_btn"),
                     QStringLiteral("AlbumBrowser/al_sc_btn1"));
    setBackgroundArt(moveButton, QStringLiteral("AlbumBrowser/al_yd_btn"),
                     QStringLiteral("AlbumBrowser/al_yd_btn1"));
    setBackgroundArt(cancelButton, QStringLiteral("AlbumBrowser/al_qxx_btn"),
                     QStringLiteral("AlbumBrowser/al_qxx_btn1"));
    searchField->setPlaceholder(localizedString(QStringLiteral("AlbumBrowser_SearchPlaceholder")));
    searchCancelButton->setTitleForState(localizedString(QStringLiteral("Cancel")),
                                         ControlState::Normal);
    // Hidden until a panel shows; the constructor leaves it visible.
    hiddenButtonInBottomBar->setHidden(true);
}

// Every lambda passes browser as the context of addTarget and captures it by pointer.
void AlbumBrowserBars::connectActions(AlbumImageBrowserController* browser) {
    backButton->addTarget(
        browser, [browser] { browser->backButtonClicked(); }, ControlEvent::TouchUpInside);
    importButton->addTarget(
        browser, [browser] { browser->importButtonClicked(); }, ControlEvent::TouchUpInside);
    editListButton->addTarget(
        browser, [browser] { browser->editListButtonClicked(); }, ControlEvent::TouchUpInside);
    optionButton->addTarget(
        browser, [browser] { browser->optionButtonClicked(); }, ControlEvent::TouchUpInside);
    styleButton->addTarget(
        browser, [browser] { browser->styleSwitchButtonClicked(); }, ControlEvent::TouchUpInside);
    sortButton->addTarget(
        browser, [browser] { browser->sortSwitchButtonClicked(); }, ControlEvent::TouchUpInside);
    searchButton->addTarget(
        browser, [browser] { browser->searchButtonClicked(); }, ControlEvent::TouchUpInside);
    gridStyleButton->addTarget(
        browser, [browser] { browser->gridStyleButtonClicked(); }, ControlEvent::TouchUpInside);
    listStyleButton->addTarget(
        browser, [browser] { browser->listStyleButtonClicked(); }, ControlEvent::TouchUpInside);
    for (int type = 0; type < sortButtons.size(); ++type) {
        // The type is captured by value, so each sort button reports its own index.
        sortButtons.at(type)->addTarget(
            browser, [browser, type] { browser->sortButtonClicked(type); },
            ControlEvent::TouchUpInside);
    }
    hiddenButtonInBottomBar->addTarget(
        browser, [browser] { browser->hiddenButtonInBottomBarClicked(); },
        ControlEvent::TouchUpInside);
    deleteButton->addTarget(
        browser, [browser] { browser->deleteButtonClicked(); }, ControlEvent::TouchUpInside);
    moveButton->addTarget(
        browser, [browser] { browser->moveButtonClicked(); }, ControlEvent::TouchUpInside);
    cancelButton->addTarget(
        browser, [browser] { browser->cancelButtonClicked(); }, ControlEvent::TouchUpInside);
    searchCancelButton->addTarget(
        browser, [browser] { browser->searchBarCancelButtonClicked(); },
        ControlEvent::TouchUpInside);
}

// With count 3 the two titles become the localized word followed by " (3)"; with 0 or fewer, the
// bare word, and both buttons are disabled. Each title goes both to the button, whose Normal title
// colour is transparent, and to the label over it, which is the text that shows.
void AlbumBrowserBars::showChosenCount(int count) {
    const QString deleteWord = localizedString(QStringLiteral("delete"));
    const QString moveWord = localizedString(QStringLiteral("move"));
    const QString deleteTitle =
        count > 0 ? QStringLiteral("%1 (%2)").arg(deleteWord).arg(count) : deleteWord;
    const QString moveTitle =
        count > 0 ? QStringLiteral("%1 (%2)").arg(moveWord).arg(count) : moveWord;
    for (auto [button, label, title] : {std::tuple{deleteButton, deleteLabel, deleteTitle},
                                        std::tuple{moveButton, moveLabel, moveTitle}}) {
        button->setTitleForState(title, ControlState::Normal);
        button->setTitleForState(title, ControlState::Highlighted);
        label->setText(title);
        button->setEnabled(count > 0);
    }
    // The Cancel caption is set on every call, whatever the count.
    cancelLabel->setText(localizedString(QStringLiteral("Cancel")));
}

void AlbumBrowserBars::markSortType(int sortType) {
    // Exactly the button matching sortType is selected; an index outside 0 to 3 leaves none
    // selected.
    for (int type = 0; type < sortButtons.size(); ++type) {
        sortButtons.at(type)->setSelected(type == sortType);
    }
}
