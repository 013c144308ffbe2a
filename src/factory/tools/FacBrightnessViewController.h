// FacBrightnessViewController: the brightness and colour balance tool. One panel sets saturation,
// brightness and contrast, the other the colour balance along cyan-red, magenta-green and
// yellow-blue. Letting go of a slider starts a pass on a worker over the screen-size rendition's
// HSV copy (made once at load); the result shows in the photo view, which can be panned and
// zoomed. Both panels' settings are composed in every pass (BrightnessAdjustment).
//
// One pass runs at a time; a slider let go meanwhile is picked up by one more pass when the
// running one ends, so the picture shown always catches up with the sliders. A pass whose result
// arrives after a reset, or after the screen closed, is dropped. Apply runs the same tables on
// the working rendition itself, so the photo keeps its size. Main thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/tools/BrightnessAdjustment.h"
#include "factory/tools/TouchBeganTapView.h"
#include "platform/core/Worker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

class FacBrightnessViewController : public FactorySubViewController,
                                    public TapDetectingViewDelegate {
    Q_OBJECT
public:
    explicit FacBrightnessViewController(QObject* parent = nullptr);
    ~FacBrightnessViewController() override;

    // Slider actions.
    void sliderBarActionsTouchBegan(platform::Slider* slider);
    void sliderBarActionsValueChanged(platform::Slider* slider);
    void sliderBarActionsTouchEnd(platform::Slider* slider);
    // Panel buttons.
    void saturationButtonAction();
    void colorSpaceButtonAction();
    void zoomButtonAction();
    void hideOptionsView();
    // Makes the HSV copy of the screen-size rendition; the sliders start neutral.
    void loadImage();
    // Starts a pass with the present settings (both panels composed).
    void dealWithImage();
    void dealWithCMYImage();

    // TapDetectingViewDelegate.
    void tapDetectingViewGotTouchBeganAtPoint(TapDetectingView* view,
                                              const QPointF& point) override;

    // Tool hooks.
    void saveCurrentImage() override;
    void resetCurrentImageView() override;

    const BrightnessSettings& settings() const { return m_settings; }
    // The settings the picture shown was made with.
    const BrightnessSettings& shownSettings() const { return m_shownSettings; }
    bool imageDealing() const { return m_imageDealing; }
    platform::Slider* saturationSlider() const { return m_saturationSlider; }
    platform::Slider* brightnessSlider() const { return m_brightnessSlider; }
    platform::Slider* contrastSlider() const { return m_contrastSlider; }
    platform::Slider* greenToRedSlider() const { return m_greenToRedSlider; }
    platform::Slider* magentaToGreenSlider() const { return m_magentaToGreenSlider; }
    platform::Slider* yellowToBlueSlider() const { return m_yellowToBlueSlider; }
    platform::Button* saturationButton() const { return m_saturationButton; }
    platform::Button* colorSpaceButton() const { return m_colorSpaceButton; }
    platform::View* saturationView() const { return m_saturationView; }
    platform::View* colorSpaceView() const { return m_colorSpaceView; }
    platform::View* curSliderView() const { return m_curSliderView; }
    TouchBeganTapView* tapView() const { return m_tapView; }

    void viewWillDisappear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    platform::View* buildPanel(qreal y, const QString& background);
    platform::Slider* addSaturationRow(int row, const QString& titleKey,
                                       QPointer<platform::Label>* title,
                                       QPointer<platform::Label>* value);
    platform::Slider* addColourRow(int row, const QString& background, const QString& leftKey,
                                   const QString& rightKey, QPointer<platform::Label>* left,
                                   QPointer<platform::Label>* right);
    void wireSlider(platform::Slider* slider);
    void loadImageResource();
    void startPass();
    void passFinished(quint64 generation, const BrightnessSettings& used, const QImage& result);
    void movePanels(qreal saturationY, qreal colourY);
    float* valueFor(platform::Slider* slider);
    platform::Label* valueLabelFor(platform::Slider* slider) const;

    QPointer<TouchBeganTapView> m_tapView;
    QPointer<platform::Button> m_saturationButton;
    QPointer<platform::Button> m_colorSpaceButton;
    QPointer<platform::View> m_saturationView;
    QPointer<platform::ImageView> m_saturationBGImageView;
    QPointer<platform::View> m_curSliderView;
    QPointer<platform::View> m_colorSpaceView;
    QPointer<platform::ImageView> m_colorSpaceBGImageView;
    QPointer<platform::Slider> m_saturationSlider;
    QPointer<platform::Label> m_saturationValueLable;
    QPointer<platform::Slider> m_brightnessSlider;
    QPointer<platform::Label> m_brightnessValueLable;
    QPointer<platform::Slider> m_contrastSlider;
    QPointer<platform::Label> m_contrastValueLable;
    QPointer<platform::Slider> m_greenToRedSlider;
    QPointer<platform::Slider> m_magentaToGreenSlider;
    QPointer<platform::Slider> m_yellowToBlueSlider;
    BrightnessSettings m_settings;
    BrightnessSettings m_shownSettings;
    // The screen-size rendition's HSV copy: made once, only read by the passes.
    std::shared_ptr<const ThreeChannelImage> m_HSVImage;
    bool m_imageDealing = false;
    // Raised by reset: a pass started before it brings a result nobody wants.
    quint64 m_generation = 0;
    QPointer<platform::Worker> m_pass;
    QPointer<platform::Label> m_saturationBtnLabel;
    QPointer<platform::Label> m_colorSpaceBtnLabel;
    QPointer<platform::Label> m_saturationTitleLabel;
    QPointer<platform::Label> m_brightnessTitleLabel;
    QPointer<platform::Label> m_contrastTitleLabel;
    QPointer<platform::Label> m_cyanTitleLabel;
    QPointer<platform::Label> m_redTitleLabel;
    QPointer<platform::Label> m_magentaTitleLabel;
    QPointer<platform::Label> m_greenTitleLabel;
    QPointer<platform::Label> m_yellowTitleLabel;
    QPointer<platform::Label> m_blueTitleLabel;
};
