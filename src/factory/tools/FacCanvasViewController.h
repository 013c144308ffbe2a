// FacCanvasViewController: what the screens that paint on a FacDrawBaseView share — the colour
// splash screen (with the mosaic tool on it) and the brush screen (with the doodle tool on it).
// It lays out the root view and the bottom bar of labelled buttons, hands the photo view to the
// canvas, keeps the shared background behind it, marks the photo edited as strokes land, applies
// the canvas composite at the photo's pixel size, compares against it, runs the reset after the
// loading overlay is drawn and fades the bars on a single tap. Main thread only.
#pragma once

#include <functional>
#include <utility>

#include <QPointer>

#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/tools/DrawingViewDataSource.h"

#include "factory/tools/FacDrawBaseView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class FacCanvasViewController : public FactorySubViewController,
                                public TapDetectingViewDelegate,
                                public DrawingViewDataSource {
    Q_OBJECT
public:
    // Shows the loading overlay; the screen dismisses it once the canvas is up.
    explicit FacCanvasViewController(QObject* parent = nullptr);

    FacDrawBaseView* tapView() const { return m_tapView; }
    void setTapView(FacDrawBaseView* view) { m_tapView = view; }

    // The reset's second half, after the loading overlay is drawn.
    virtual void resetDrawImage() = 0;
    // Fades the bottom bar (and barCompanion()) out when shown, in when hidden; taps during a
    // fade are ignored.
    void hidesBottomBarView();

    // FactorySubViewController
    void saveCurrentImage() override;
    QImage getImageToCompare() override;
    void resetCurrentImageView() override;
    void showBackground() override;

    // TapDetectingViewDelegate
    void setHasEdited() override;
    void tapDetectingViewGotSingleTapAtPoint(TapDetectingView* view,
                                             const QPointF& tapPoint) override;

protected:
    static constexpr double kFadeSeconds = 0.3;

    // The root view with an empty bottom bar along its foot.
    platform::View* makeRootWithBottomBar();
    // A bar button at `x` with its label under the art; `action` runs on touch-up.
    std::pair<platform::Button*, platform::Label*> addBarButton(platform::View* bar, qreal x,
                                                                std::function<void()> action);
    // Hides the navigation bar and adds the top bar and the background.
    void viewDidLoad() override;
    // The photo's working rendition (null without a photo).
    QImage workingImage() const;
    // Makes `canvas` the screen's canvas: it draws from the working rendition around the photo
    // view, reports to this screen and sits behind the bars.
    void attachCanvas(FacDrawBaseView* canvas);
    // Shows the loading overlay, then runs `step` on the next turn of the loop.
    void runAfterOverlay(std::function<void()> step);
    static void dismissOverlay();
    // Moves the photo view and the canvas's back view to the start frame in a fade; with
    // `showWorking` the photo view shows the working rendition again.
    void animateBackToStart(bool showWorking);
    // The photo counts as unchanged and apply is disabled.
    void clearEdited();
    // What fades together with the bottom bar.
    virtual platform::View* barCompanion() const { return nullptr; }

private:
    QPointer<FacDrawBaseView> m_tapView;
    QPointer<platform::ImageView> m_background;
};
