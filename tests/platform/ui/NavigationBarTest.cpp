/*
 * Tests NavigationBar and Toolbar layout, item stacks, delegate control of popping, bar button
 * items and bar styles. The fixture places each 320 by 44 bar in the window's view, which then
 * owns it. Tests push NavigationItems or set toolbar items, then find the resulting views by their
 * text or with viewForItem() and check their frames. Taps go through testsupport::tap on the item
 * views, and drawing is checked on images from renderImage().
 */
#include "platform/ui/NavigationBar.h"

#include <QFontMetricsF>
#include <QPointer>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarButtonView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/PlatformTest.h"
#include "support/TextFit.h"
#include "support/UiHelpers.h"

using platform::BarButtonItem;
using platform::BarButtonView;
using platform::BarStyle;
using platform::Label;
using platform::NavigationBar;
using platform::NavigationItem;
using platform::Toolbar;
using platform::View;

namespace {

class NavigationBarTest : public testsupport::UiTest {
protected:
    // A bar or toolbar placed on the window, which owns it.
    template <typename Bar>
    Bar* place(Bar* bar, qreal y) {
        // Every placed bar is 320 wide and 44 tall; the frame checks below, such as 315, 160 and
        // the toolbar edges, assume this width.
        bar->setFrame(QRectF(0, y, 320, 44));
        window()->windowView()->addSubview(bar);
        return bar;
    }
};

// Lets a test decide whether a pop is allowed through allow and counts the pops that complete in
// popped.
class RefusingDelegate : public platform::NavigationBarDelegate {
public:
    bool allow = false;
    int popped = 0;
    bool navigationBarShouldPopItem(NavigationBar*, NavigationItem*) override { return allow; }
    void navigationBarDidPopItem(NavigationBar*, NavigationItem*) override { ++popped; }
};

}  // namespace

TEST_F(NavigationBarTest, StandaloneBarPopsItsOwnItemsUnlessTheDelegateRefuses) {
    NavigationBar& bar = *place(new NavigationBar, 20);
    auto* first = new NavigationItem("First");
    auto* second = new NavigationItem("Second");
    bar.pushNavigationItemAnimated(first, false);
    bar.pushNavigationItemAnimated(second, true);
    testsupport::settle();
    EXPECT_EQ(bar.topItem(), second);
    EXPECT_EQ(bar.backItem(), first);
    // An item pushed with no owner is reparented to the bar.
    EXPECT_EQ(first->parent(), &bar) << "the bar keeps items nobody owned";

    RefusingDelegate delegate;
    bar.setDelegate(&delegate);
    // The delegate refuses the pop, so the top item stays and no completed pop is reported.
    testsupport::tap(bar.backButton());
    EXPECT_EQ(bar.topItem(), second);
    EXPECT_EQ(delegate.popped, 0);

    delegate.allow = true;
    testsupport::tap(bar.backButton());
    EXPECT_EQ(bar.topItem(), first);
    EXPECT_EQ(delegate.popped, 1);
    // With one item left there is nothing to go back to, so no back button is shown.
    EXPECT_EQ(bar.backButton(), nullptr);
    // A direct pop can still take the last item off the bar; once the bar is empty the next pop
    // returns nullptr.
    EXPECT_EQ(bar.popNavigationItemAnimated(false), first);
    EXPECT_EQ(bar.popNavigationItemAnimated(false), nullptr);
    // The delegate is a local object that ends with this test body, while the bar lives on in the
    // window until teardown.
    bar.setDelegate(nullptr);
}

TEST_F(NavigationBarTest, TitleIsCentredBetweenTheButtons) {
    NavigationBar& bar = *place(new NavigationBar, 20);
    auto* item = new NavigationItem("A title long enough to be pushed aside by a wide button");
    item->setLeftBarButtonItem(
        new BarButtonItem("A very wide left button", BarButtonItem::Style::Bordered));
    item->setRightBarButtonItem(new BarButtonItem(BarButtonItem::SystemItem::Done));
    bar.pushNavigationItemAnimated(item, false);
    View* left = testsupport::findViewWithText(&bar, "A very wide left button");
    View* right = testsupport::findViewWithText(&bar, "Done");
    View* title = testsupport::findViewWithText(&bar, item->title());
    ASSERT_TRUE(left && right && title);
    // Buttons sit 5 points in from each edge, and a 30-point button in a 44-point bar is centred
    // with (44 - 30) / 2 = 7 above it.
    EXPECT_EQ(left->frame().left(), 5);
    EXPECT_EQ(right->frame().right(), 315);
    EXPECT_EQ(left->frame().height(), 30);
    EXPECT_EQ(left->frame().top(), 7);
    // The title never overlaps the buttons.
    EXPECT_GE(title->frame().left(), left->frame().right());
    EXPECT_LE(title->frame().right(), right->frame().left());

    item->setLeftBarButtonItem(nullptr);
    item->setRightBarButtonItem(nullptr);
    item->setTitle("Short");
    title = testsupport::findViewWithText(&bar, "Short");
    ASSERT_NE(title, nullptr);
    // With no buttons the short title is centred in the bar: 320 / 2 = 160.
    EXPECT_DOUBLE_EQ(title->frame().center().x(), 160);
}

TEST_F(NavigationBarTest, AWideTitleIsDrawnSmallerBeforeItIsCut) {
    NavigationBar& bar = *place(new NavigationBar, 20);
    auto* item = new NavigationItem("Default Album Layout");
    item->setLeftBarButtonItem(new BarButtonItem("Cancel", BarButtonItem::Style::Bordered));
    item->setRightBarButtonItem(new BarButtonItem(BarButtonItem::SystemItem::Done));
    bar.pushNavigationItemAnimated(item, false);
    auto* title = qobject_cast<Label*>(testsupport::findViewWithText(&bar, item->title()));
    ASSERT_NE(title, nullptr);
    // Too wide at the bar's title size for the room left between the buttons, not at 14 points.
    const QFont full = platform::Font::boldSystemFontOfSize(NavigationBar::kTitleFontSize);
    const QFont smallest =
        platform::Font::boldSystemFontOfSize(NavigationBar::kMinimumTitleFontSize);
    // These two assertions fix the premise: the title is too wide for its label at full size but
    // fits at the minimum, so shrinking alone must fit it.
    ASSERT_GT(QFontMetricsF(full).horizontalAdvance(item->title()), title->bounds().width());
    ASSERT_LT(QFontMetricsF(smallest).horizontalAdvance(item->title()), title->bounds().width());
    EXPECT_EQ(title->visibleLines(), QStringList{item->title()});
    EXPECT_LT(platform::Font::pointSize(title->fontForDrawing()), NavigationBar::kTitleFontSize);
    // The text-fit check is repeated at every scale the support code lists, and a failure prints
    // each misfit.
    for (const double scale : testsupport::kCheckedScales) {
        const QList<testsupport::TextMisfit> misfits = testsupport::textMisfits(&bar, scale);
        EXPECT_TRUE(misfits.isEmpty()) << testsupport::describeMisfits(misfits);
    }

    // Wider than the room even at the smallest size: cut, at that size.
    item->setTitle("A title far too long for the bar even at its smallest size");
    title = qobject_cast<Label*>(testsupport::findViewWithText(&bar, item->title()));
    ASSERT_NE(title, nullptr);
    // The cut title still stays on one line.
    ASSERT_EQ(title->visibleLines().size(), 1);
    EXPECT_TRUE(title->visibleLines().first().endsWith(QChar(0x2026)));
    EXPECT_EQ(platform::Font::pointSize(title->fontForDrawing()),
              NavigationBar::kMinimumTitleFontSize);
}

TEST_F(NavigationBarTest, SystemItemsHaveTheirTitlesAndStyles) {
    struct Case {
        BarButtonItem::SystemItem item;
        QString title;
        BarButtonItem::Style style;
    };
    using S = BarButtonItem::SystemItem;
    // Titled system items carry a fixed word and style, while icon items have an empty title and
    // the plain style.
    const Case cases[] = {
        {S::Done, "Done", BarButtonItem::Style::Done},
        {S::Save, "Save", BarButtonItem::Style::Done},
        {S::Cancel, "Cancel", BarButtonItem::Style::Bordered},
        {S::Edit, "Edit", BarButtonItem::Style::Bordered},
        {S::Add, "", BarButtonItem::Style::Plain},
        {S::Camera, "", BarButtonItem::Style::Plain},
        {S::Trash, "", BarButtonItem::Style::Plain},
        {S::Action, "", BarButtonItem::Style::Plain},
    };
    for (const Case& c : cases) {
        BarButtonItem item(c.item);
        EXPECT_EQ(item.title(), c.title);
        EXPECT_EQ(item.style(), c.style);
        EXPECT_EQ(item.systemItem(), c.item);
    }
    // Icon items draw something where a titled button would draw text.
    for (S icon : {S::Add, S::Camera, S::Trash, S::Action, S::Search, S::Refresh}) {
        BarButtonItem item(icon);
        BarButtonView view(&item, BarButtonView::Placement::Toolbar);
        // Rendered at scale 2, any pixel with alpha above 200 counts as drawn; the title is empty,
        // so this ink comes from the icon.
        const QImage image = view.renderImage(2.0);
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                drawn = qAlpha(image.pixel(x, y)) > 200;
            }
        }
        // The enum's value is printed so a failing icon can be identified.
        EXPECT_TRUE(drawn) << int(icon);
    }
}

TEST_F(NavigationBarTest, ToolbarSharesFreeWidthAmongFlexibleSpaces) {
    Toolbar& toolbar = *place(new Toolbar, 436);
    auto* left = new BarButtonItem("Left", BarButtonItem::Style::Bordered);
    auto* right = new BarButtonItem("Right", BarButtonItem::Style::Bordered);
    auto* middle = new BarButtonItem(BarButtonItem::SystemItem::Trash);
    // Each call makes a new item, so the two flexible spaces in one list are separate objects.
    auto flexible = [] { return new BarButtonItem(BarButtonItem::SystemItem::FlexibleSpace); };
    auto* fixed = new BarButtonItem(BarButtonItem::SystemItem::FixedSpace);
    fixed->setWidth(40);

    toolbar.setItems({left, flexible(), middle, flexible(), right});
    const QRectF l = toolbar.viewForItem(left)->frame();
    const QRectF m = toolbar.viewForItem(middle)->frame();
    const QRectF r = toolbar.viewForItem(right)->frame();
    // The toolbar is 320 wide, so the outer items stop kEdgeMargin in from each edge.
    EXPECT_EQ(l.left(), Toolbar::kEdgeMargin);
    EXPECT_EQ(r.right(), 320 - Toolbar::kEdgeMargin);
    // Equal flexible spaces: the gaps on both sides of the middle item are equal.
    EXPECT_NEAR(m.left() - l.right(), r.left() - m.right(), 0.01);
    EXPECT_EQ(toolbar.viewForItem(nullptr), nullptr);

    // Without flexible space the items are centred; a fixed space keeps its width.
    toolbar.setItems({left, fixed, right});
    const QRectF l2 = toolbar.viewForItem(left)->frame();
    const QRectF r2 = toolbar.viewForItem(right)->frame();
    // The gap between the outer items is the fixed width plus one item gap on each side of it;
    // equal outer margins show the group is centred.
    EXPECT_NEAR(r2.left() - l2.right(), 40 + 2 * Toolbar::kItemGap, 0.01);
    EXPECT_NEAR(l2.left(), 320 - r2.right(), 0.01);

    int trashed = 0;
    // An action with a null target still runs when tapped.
    middle->setTargetAction(nullptr, [&trashed] { ++trashed; });
    toolbar.setItems({flexible(), middle, flexible()});
    testsupport::tap(toolbar.viewForItem(middle));
    EXPECT_EQ(trashed, 1);
    // Two flexible spaces of equal size centre the lone item at 320 / 2.
    EXPECT_NEAR(toolbar.viewForItem(middle)->frame().center().x(), 160, 0.01);
}

TEST_F(NavigationBarTest, CustomViewsStandForTheirItems) {
    Toolbar& toolbar = *place(new Toolbar, 436);
    auto* custom = new View(QRectF(0, 0, 60, 20));
    auto* item = new BarButtonItem(custom);
    // Wrapping a custom view in an item makes the item its QObject parent.
    EXPECT_EQ(custom->QObject::parent(), item);
    toolbar.setItems({item});
    EXPECT_EQ(toolbar.viewForItem(item), custom);
    EXPECT_EQ(custom->superview(), &toolbar);
    EXPECT_EQ(custom->frame().size(), QSizeF(60, 20));
    toolbar.setItems({});
    // Removing the items takes the custom view out of the toolbar but leaves it alive under its
    // item.
    EXPECT_EQ(custom->superview(), nullptr);
    EXPECT_EQ(custom->QObject::parent(), item) << "the item still owns its view";
}

TEST_F(NavigationBarTest, StylesDrawDifferentBars) {
    auto topPixel = [](BarStyle style, const QColor& tint) {
        NavigationBar bar;
        bar.setBarStyle(style);
        bar.setTintColor(tint);
        // Each style is judged by one sampled pixel of a freshly rendered bar.
        return QColor(bar.renderImage(1.0).pixel(160, 30));
    };
    const QColor normal = topPixel(BarStyle::Default, QColor());
    const QColor black = topPixel(BarStyle::Black, QColor());
    const QColor tinted = topPixel(BarStyle::Default, QColor(200, 0, 0));
    EXPECT_GT(normal.blue(), normal.red()) << "the default bar is blue-grey";
    EXPECT_LT(black.lightness(), 60);
    EXPECT_GT(tinted.red(), 2 * tinted.green());
}
