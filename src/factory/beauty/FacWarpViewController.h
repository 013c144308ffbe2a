// FacWarpViewController: what the face-lift and eye-zoom screens share. A warp canvas
// (FacWarpView) fills the screen behind the bars; the bottom bar holds the zoom button (pan and
// pinch the photo) and the tool's mode button (warp with the finger), the active mode's button
// disabled, its disabled art its selected look; in warp mode a panel with the radius slider rises
// above the bar. The screen opens in zoom mode, doubles the photo's size once it has appeared
// (the opening zoom) and then turns to warp mode. The first warp touch marks the photo changed.
//
// Reset puts the tool's picture back, doubled as after the opening zoom, and reloads the canvas
// in the mode the buttons show. The hint board shows only from the hint button. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "factory/beauty/FacWarpView.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/tools/ModeSliderBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

class FacWarpViewController : public FactorySubViewController, public TapDetectingViewDelegate {
    Q_OBJECT
public:
    static constexpr double kOpeningZoomSeconds = 0.8;
    static constexpr double kPanelRiseSeconds = 0.6;
    static constexpr double kResetSeconds = 0.3;
    static constexpr float kSliderStart = 0.5f;

    // What tells the two screens apart besides their canvas.
    struct Config {
        QString titleKey;
        QString modeButtonArt;  // normal; the disabled (selected) art adds "1"
        QString modeCaptionKey;
        float sliderFactor;  // ring radius = slider value x this
        float sliderMinimum;
        float sliderMaximum;
    };

    explicit FacWarpViewController(Config config, QObject* parent = nullptr);

    FacWarpView* tapView() const { return m_tapView; }
    platform::Button* zoomButton() const { return m_bar.firstButton(); }
    // The mode button: face-lift or eye zoom.
    platform::Button* sizeButton() const { return m_bar.secondButton(); }
    platform::View* brushSizeSliderView() const { return m_bar.panel(); }
    platform::ImageView* brushSizeBGImageView() const { return m_bar.panelBackground(); }
    platform::Slider* brushSizeSlider() const { return m_bar.slider(); }
    platform::Label* zoomBtnLabel() const { return m_bar.firstLabel(); }
    platform::Label* brushSizeLabel() const { return m_bar.sliderLabel(); }
    bool needZoom() const { return m_needZoom; }

    // Interface actions.
    void buttonsActions(platform::Button* sender);
    void sliderActions(platform::Slider* slider);
    void sliderBeginActions(platform::Slider* slider) {}
    void sliderEndActions(platform::Slider* slider) {}
    void selectionBackgroundDidUp() {}
    // The end of the opening zoom: warp mode.
    void zoomViewDidStoped();

    // TapDetectingViewDelegate: a warp touch began.
    void tapDetectingViewGotImageChanged(TapDetectingView* view, const QPointF& point) override;

    // Contract hooks.
    void resetCurrentImageView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    virtual FacWarpView* makeCanvas(const QRectF& frame) = 0;
    // The picture the canvas works on (on load and on reset).
    virtual QImage canvasPicture() const = 0;

    platform::Label* modeButtonLabel() const { return m_bar.secondLabel(); }

    void loadView() override;
    void viewDidLoad() override;

private:
    void loadImageResource();
    // The photo view's frame doubled about its centre.
    static QRectF doubled(const QRectF& frame);

    const Config m_config;
    QPointer<FacWarpView> m_tapView;
    // The zoom and mode buttons and the radius panel.
    ModeSliderBar m_bar;
    bool m_needZoom = false;
};
