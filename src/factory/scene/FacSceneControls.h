// FacSceneControls: the scene tool's fixed views, built once by the tool. Under the top bar the
// choose view (it holds the page view); below it the page arrows, page number and scene button;
// at the bottom the three category buttons, and over them the edit bar (Reselect and Preview),
// hidden until a scene opens. Every button calls the tool's own action. Main thread only.
#pragma once

#include <QPointer>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
}  // namespace platform
class FacSceneViewController;

class FacSceneControls {
public:
    // Builds the views into `root`; the buttons call `tool`.
    void build(FacSceneViewController* tool, platform::View* root);
    // 0 card, 1 classic, any other value holiday.
    platform::Button* categoryButton(int sceneType) const;
    // Shows the category of `sceneType` as the chosen one.
    void setCategoryButtons(int sceneType);

    QPointer<platform::Label> pageLabel;
    QPointer<platform::Button> pageLeftButton;
    QPointer<platform::Button> pageRightButton;
    QPointer<platform::Button> firstPageButton;
    QPointer<platform::Button> lastPageButton;
    QPointer<platform::View> pageControlView;
    QPointer<platform::Button> sceneButton;
    QPointer<platform::View> chooseView;
    QPointer<platform::View> bottomToolBar;
    QPointer<platform::ImageView> bottomToolBarBackView;
    QPointer<platform::View> bottomButtonView;
    QPointer<platform::Button> cardButton;
    QPointer<platform::Button> holidayButton;
    QPointer<platform::Button> classicButton;
    QPointer<platform::Button> editDoneButton;
    QPointer<platform::Button> editCancelButton;
    QPointer<platform::View> sceneBottomView;
};
