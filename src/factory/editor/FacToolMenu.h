// FacToolMenu: the editor's lower panel and its tool menu. Three rows hold the eight group
// buttons; the tool menu lies behind them, and opening a group parts the rows to show its row of
// tool buttons (the hair group moves the second row up instead), with an arrow under the group's
// button and a shade over the photo. While a menu is open the shade holds the keys as a covering
// view: Escape closes the menu. The editor decides which group opens; taps on a tool button go to
// the editor. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <functional>

#include "factory/editor/FacMenuTable.h"

namespace platform {
class Button;
class ImageView;
class Label;
class View;
}  // namespace platform
class FacNavigateButton;
class FactoryViewController;

class FacToolMenu {
public:
    // Builds the shade, the tool menu and the rows into `root`, in that order; `close` runs on
    // Escape while a menu is open.
    void build(platform::View* root, std::function<void()> close);
    void applyTheme();

    platform::Button* groupButton(FacMenuGroup group) const;
    platform::Label* groupLabel(FacMenuGroup group) const;
    platform::ImageView* groupImageView(FacMenuGroup group) const;
    // The group of a button, or -1.
    int groupIndexOf(const platform::Button* button) const;
    // The tool buttons of the open menu, in order.
    QList<FacNavigateButton*> menuButtons() const;

    // Fills the menu with the group's tools and parts the rows to show it.
    void showTools(FacMenuGroup group, FactoryViewController* tool);
    void showOpen(bool hair);
    // Closes the rows over the menu; `completion` runs once they are closed.
    void slideClosed(std::function<void()> completion);

    QPointer<platform::View> secondMenuView;
    QPointer<platform::View> firstRowView;
    QPointer<platform::View> secondRowView;
    QPointer<platform::View> thirdRowView;
    QPointer<platform::View> coverView;
    QList<QPointer<platform::Button>> groupButtons;
    QList<QPointer<platform::Label>> groupLabels;
    QList<QPointer<platform::ImageView>> groupImageViews;
    QPointer<platform::ImageView> firstRowImageView;
    QPointer<platform::ImageView> secondRowImageView;
    QPointer<platform::ImageView> thirdRowImageView;
    QPointer<platform::ImageView> subviewImageView1;
    QPointer<platform::ImageView> subviewImageView2;
    QPointer<platform::ImageView> arrowImageView;
    QList<QPointer<platform::ImageView>> highlightLineImageViews;
    QPointer<platform::ImageView> newView;

private:
    void buildRows(platform::View* root);
};
