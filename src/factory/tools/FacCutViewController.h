// FacCutViewController: the crop tool. A crop frame lies over the photo; the user moves, resizes
// and turns it, picks a proportion (seven fixed ratios, the present ratio locked, or free) and a
// shape (rectangle or ellipse), shows or hides the thirds grid and presses Cut: the part under
// the frame, straightened, becomes the picture on screen and can be cut again. Reset brings back
// the picture the screen opened with; Apply stores the last cut as the working rendition. A cut
// that would hold no pixel changes nothing, so Apply never stores an empty picture.
// Main thread only.
#pragma once

#include <QPointer>

#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"

#include "factory/tools/FacCutImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"

class FacCutViewController : public FactorySubViewController, public TapDetectingViewDelegate {
    Q_OBJECT
public:
    // The themed grid toggle's ball: at the right of its track while the grid shows.
    static constexpr QRectF kBallOnFrame{235, 356, 47, 23};
    static constexpr QRectF kBallOffFrame{188, 356, 47, 23};
    // Proportion panel buttons by index (0..8, as the frame takes them).
    static constexpr int kProportionCount = 9;

    explicit FacCutViewController(QObject* parent = nullptr);

    FacCutImageView* tapView() const { return m_tapView; }
    // The one action of every control of the screen.
    void buttonsAction(platform::View* sender);
    void hideScaleView();
    void loadImageResource();

    void saveCurrentImage() override;
    void resetCurrentImageView() override;

    // Controls, for the screen's own wiring and for tests.
    platform::Button* proportionButton() const { return m_proportionButton; }
    platform::Button* cutButton() const { return m_cutButton; }
    platform::Button* resetButton() const { return m_resetButton; }
    platform::View* scaleView() const { return m_scaleView; }
    platform::Button* proportionCancel() const { return m_proportionCancel; }
    // Index 0..6 fixed ratios, 7 the present ratio, 8 free.
    platform::Button* proportionButtonAt(int index) const;
    platform::Button* currentProportionButton() const { return m_currentProportionButton; }
    platform::Button* rectButton() const { return m_rectButton; }
    platform::Button* circleButton() const { return m_circleButton; }
    platform::SegmentedControl* clipTypeSegment() const { return m_clipTypeSegment; }
    platform::Switch* proportionSwitchGrid() const { return m_proportionSwitchGrid; }
    platform::Button* proportionSwitchButton() const { return m_proportionSwitchButton; }
    platform::ImageView* proportionSwitchButtonBall() const { return m_proportionSwitchButtonBall; }
    bool showGrid() const { return m_showGrid; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::Button* makeButton(platform::View* parent, const QRectF& frame);
    void enableCutButtonByPicture();
    // The shape and grid row under the proportion panel, which shows and hides with it.
    QList<platform::View*> panelRow() const;
    // Fades the proportion panel with its row in or out.
    void fadePanel(qreal alpha);

    QPointer<FacCutImageView> m_tapView;
    QPointer<platform::Button> m_proportionButton;
    QPointer<platform::Button> m_cutButton;
    QPointer<platform::Button> m_resetButton;
    QPointer<platform::View> m_scaleView;
    QPointer<platform::ImageView> m_scaleImageViewBg;
    QPointer<platform::Button> m_currentProportionButton;
    QPointer<platform::Button> m_proportionCancel;
    std::array<QPointer<platform::Button>, kProportionCount> m_proportions;
    QPointer<platform::Button> m_rectButton;
    QPointer<platform::Button> m_circleButton;
    QPointer<platform::ImageView> m_gridImageView;
    QPointer<platform::SegmentedControl> m_clipTypeSegment;
    QPointer<platform::Switch> m_proportionSwitchGrid;
    QPointer<platform::Button> m_proportionSwitchButton;
    QPointer<platform::ImageView> m_proportionSwitchButtonBall;
    QPointer<platform::Label> m_proportionBtnLable;
    QPointer<platform::Label> m_cutBtnLable;
    QPointer<platform::Label> m_resetBtnLable;
    QPointer<platform::Label> m_cropAreaTitleLable;
    QPointer<platform::Label> m_gridShowLable;
    bool m_showGrid = true;
};
