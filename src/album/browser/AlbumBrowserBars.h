// AlbumBrowserBars: the controls of the photo browser's screen (its interface file): the top bar
// with back, import and multi-select buttons over the album's colour, the bottom bar with the
// album form, layout, sort and search buttons, the multi-select bar that replaces it, the layout
// and sort panels that slide up from under it, and the search field. It builds and lays them out
// with their art and texts, and sends their taps to the browser's actions. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
class View;
}  // namespace platform
class AlbumImageBrowserController;

class AlbumBrowserBars {
public:
    // Where the panels rest when out, and when back under the bottom bar.
    static constexpr qreal kStylePanelOutY = 280;
    static constexpr qreal kSortPanelOutY = 260;
    static constexpr qreal kPanelHiddenY = 440;
    // The layout's place with the search field closed and open.
    static constexpr qreal kLayoutTop = 52;
    static constexpr qreal kLayoutHeight = 388;
    static constexpr qreal kSearchHeight = 44;
    static constexpr qreal kSearchBarShownY = 51;

    // Builds every control into `root` (320 x 480), the background first.
    explicit AlbumBrowserBars(platform::View* root);

    // Sets the art and the texts.
    void setUpArtAndTexts();
    // Sends every control's taps to the browser's actions.
    void connectActions(AlbumImageBrowserController* browser);
    // The multi-select bar's titles for that many chosen photos (Delete and Move off at none).
    void showChosenCount(int count);
    // Marks the sort button of the sort type.
    void markSortType(int sortType);

    platform::ImageView* bgImageView = nullptr;
    platform::ImageView* topbarBGImageView = nullptr;
    platform::Label* titleLabel = nullptr;
    platform::Button* backButton = nullptr;
    platform::Button* importButton = nullptr;
    platform::Button* editListButton = nullptr;

    platform::ImageView* bottomBarBGImageView = nullptr;
    platform::View* barView = nullptr;
    platform::Button* optionButton = nullptr;
    platform::Button* styleButton = nullptr;
    platform::Button* sortButton = nullptr;
    platform::Button* searchButton = nullptr;

    platform::View* editBarView = nullptr;
    platform::Button* deleteButton = nullptr;
    platform::Label* deleteLabel = nullptr;
    platform::Button* moveButton = nullptr;
    platform::Label* moveLabel = nullptr;
    platform::Button* cancelButton = nullptr;
    platform::Label* cancelLabel = nullptr;

    platform::View* styleSwitchView = nullptr;
    platform::View* styleButtonView = nullptr;
    platform::ImageView* styleSelectBGImageView = nullptr;
    platform::Label* styleSelectTitleLabel = nullptr;
    platform::Button* listStyleButton = nullptr;
    platform::Label* listStyleLabel = nullptr;
    platform::Button* gridStyleButton = nullptr;
    platform::Label* gridStyleLabel = nullptr;

    platform::View* sortSwitchView = nullptr;
    platform::View* sortButtonView = nullptr;
    platform::ImageView* sortSelectBGImageView = nullptr;
    platform::Label* sortSelectTitleLabel = nullptr;
    // Sort types 0 to 3: title, date created, date modified, star rating.
    QList<platform::Button*> sortButtons;
    QList<platform::Label*> sortLabels;

    platform::Button* hiddenButtonInBottomBar = nullptr;

    platform::View* searchView = nullptr;
    platform::View* searchBar = nullptr;
    platform::TextField* searchField = nullptr;
    platform::Button* searchCancelButton = nullptr;
};
