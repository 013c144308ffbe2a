// FacSizeViewController: the size tool. Two sliders set the photo's pixel width and height,
// keeping the ratio or not; four presets (100, 200, 320 and 640 pixels wide) keep the ratio the
// photo had when the tool opened; a vertical slider zooms only the display. The photo view shows
// the chosen size times the zoom about (160, 250); Apply redraws the photo at the chosen size
// (each side rounded to whole pixels, at least one). Main thread only.
#pragma once

#include <QPointer>
#include <QSize>

#include "factory/editor/FactorySubViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

class FacSizeViewController : public FactorySubViewController {
    Q_OBJECT
public:
    // A size slider's range and starting value.
    struct SliderRange {
        float minimum = 0;
        float maximum = 0;
        float value = 0;
        bool operator==(const SliderRange&) const = default;
    };
    struct SliderRanges {
        SliderRange width;
        SliderRange height;
        bool operator==(const SliderRanges&) const = default;
    };
    // The size sliders' ranges for a picture: the longer side L runs from 0.1 L to L at 1200 or
    // more, from 120 to 1200 above 600, else from 0.2 L to 2 L; the shorter side in proportion.
    [[nodiscard]] static SliderRanges sliderRangesForSize(double width, double height);
    // The whole-pixel size a chosen size renders to.
    [[nodiscard]] static QSize renderedSize(double width, double height);

    explicit FacSizeViewController(QObject* parent = nullptr);

    // Actions.
    void slideWidth(platform::Slider* slider);
    void slideHeight(platform::Slider* slider);
    void switchScailType(platform::Control* sender);
    void constrainSize(platform::Button* sender);
    void changeZoomSlider(platform::Slider* slider);
    void showAdjustView();
    void showConstrainView();
    void removeAdjustView();
    void removeConstrainView();
    void showSizeSlider();
    void saveCurrentSizeImage();

    // Tool hooks.
    void saveCurrentImage() override;
    void resetCurrentImageView() override;

    double imgWidth() const { return m_imgWidth; }
    double imgHeight() const { return m_imgHeight; }
    double zoomTimes() const { return m_zoomTimes; }
    bool isSynScail() const { return m_isSynScail; }
    platform::Slider* widthSlider() const { return m_widthSlider; }
    platform::Slider* heightSlider() const { return m_heightSlider; }
    platform::Slider* zoomSlider() const { return m_zoomSlider; }
    platform::Label* widthLabel() const { return m_widthLabel; }
    platform::Label* heightLabel() const { return m_heightLabel; }
    platform::Label* zoomLabel() const { return m_zoomLabel; }
    platform::Button* scaleSwitchButton() const { return m_scaleSwitchButton; }
    platform::Button* contrainButton(int index) const;  // 1..4
    platform::Label* constrainLabel(int index) const;   // 1..4
    platform::Button* adjustButton() const { return m_adjustButton; }
    platform::Button* constrainButton() const { return m_constrainButton; }
    platform::View* adjustView() const { return m_adjustView; }
    platform::View* constrainView() const { return m_constrainView; }

protected:
    void viewDidLoad() override;

private:
    void buildAdjustView();
    void buildConstrainView();
    void buildZoomControls();
    void buildTabs();
    void refreshSizeLabels();
    void refreshZoomLabel();
    void placeImageView();
    void markChanged();
    void slidePanels(platform::View* leaving, platform::View* arriving, qreal arrivingStartY);

    QPointer<platform::Button> m_contrainButtons[4];
    QPointer<platform::ImageView> m_topRightImageView;
    QPointer<platform::ImageView> m_zoomBackImageView;
    QPointer<platform::ImageView> m_zoomCoverImageView;
    QPointer<platform::ImageView> m_switchBackImageView;
    QPointer<platform::ImageView> m_switchCoverImageView;
    QPointer<platform::ImageView> m_adjustBackImageView;
    QPointer<platform::ImageView> m_constrainBackImageView;
    QPointer<platform::Button> m_adjustButton;
    QPointer<platform::Button> m_constrainButton;
    QPointer<platform::Label> m_widthLabel;
    QPointer<platform::Label> m_heightLabel;
    QPointer<platform::Slider> m_widthSlider;
    QPointer<platform::Slider> m_heightSlider;
    // The press surface over the keep-ratio toggle.
    QPointer<platform::Button> m_scaleSwitchButton;
    double m_imgWidth = 0;
    double m_imgHeight = 0;
    double m_whRatio = 1;
    double m_zoomTimes = 1;
    double m_constrainRate = 1;
    bool m_isSynScail = true;
    QPointer<platform::View> m_adjustView;
    QPointer<platform::View> m_constrainView;
    QPointer<platform::Slider> m_zoomSlider;
    QPointer<platform::Label> m_zoomLabel;
    QPointer<platform::Label> m_zoomTitleLabel;
    QPointer<platform::Label> m_constrainLabels[4];
    QPointer<platform::Label> m_ajustBtnLabel;
    QPointer<platform::Label> m_constrainBtnLabel;
    QPointer<platform::Label> m_widthStrLabel;
    QPointer<platform::Label> m_heightStrLabel;
    QPointer<platform::Label> m_scaleProportionallyLabel;
};
