// FacDistortViewController: the distort tool. A round area of the photo bulges or pinches: the
// user places the ring over the photo (DistortView and its DistortOperation), sets the strength
// with the slider (power = value - 1, from -1, the strongest pinch, through 0 to 1, the strongest
// bulge) and sees the photo warped live by the GL view. There is one distortion at a time; Apply
// renders it over the whole working rendition, at its own size, and adds one undo step.
//
// Modes: preview (the entry, after Preview and after Reset: handle hidden) and distort (handle and
// warped photo shown, strength panel up, Apply enabled, photo marked changed).
//
// When the GL renderer cannot start or fails, the tool says so, drops back to the plain photo and
// changes nothing; a failed Apply keeps the working rendition and the tool stays open.
// Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "factory/editor/FactorySubViewController.h"
#include "factory/tools/DistortView.h"
#include "factory/tools/ModeSliderBar.h"
#include "factory/tools/SaveImageDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

class FacDistortViewController : public FactorySubViewController, public SaveImageDelegate {
    Q_OBJECT
public:
    static constexpr float kSliderMaximum = 2.0f;
    static constexpr float kSliderStart = 1.7f;

    explicit FacDistortViewController(QObject* parent = nullptr);
    ~FacDistortViewController() override;

    void viewDidAppear(bool animated) override;

    // Interface actions.
    void distortButtonAction();
    void previewButtonAction();
    void sliderActions();

    // Contract hooks.
    QImage getImageToCompare() override;
    void applyButtonAction() override;
    void saveCurrentImage() override;
    void resetCurrentImageView() override;

    // SaveImageDelegate.
    void bigImageSaved(const QImage& image) override;
    void bigImageFailed() override;

    DistortView* tapView() const { return m_tapView; }
    void setTapView(DistortView* tapView) { m_tapView = tapView; }
    platform::View* distortBottomView() const { return m_bar.bar(); }
    platform::Button* previewButton() const { return m_bar.firstButton(); }
    platform::Button* distortButton() const { return m_bar.secondButton(); }
    platform::Label* previewButtonLabel() const { return m_bar.firstLabel(); }
    platform::Label* distortButtonLabel() const { return m_bar.secondLabel(); }
    platform::View* brushSizeSliderView() const { return m_bar.panel(); }
    platform::Slider* brushSizeSlider() const { return m_bar.slider(); }
    platform::Label* brushSizeLabel() const { return m_bar.sliderLabel(); }
    bool needReload() const { return m_needReload; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void loadImageResource();
    void creatTapView();
    void rendererFailed();
    void showFailure(const QString& titleKey, const QString& messageKey);

    // The mode bar (preview, distort) and the strength panel.
    ModeSliderBar m_bar;
    QPointer<DistortView> m_tapView;
    bool m_needReload = false;
    bool m_rendererFailed = false;
    // The overlay shown on creation is still up (the screen has not appeared yet).
    bool m_waitOverlayShown = false;
    // The full-size rendering on its way into the photo during Apply.
    QImage m_bigImage;
};
