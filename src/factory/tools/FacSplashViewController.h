// FacSplashViewController: the colour splash tool, and the base of the reveal-brush tools (the
// mosaic tool reuses its screen). The photo turns grey; the user paints its colour back (colour
// mode) or paints grey again (grey mode) with a 30-point brush, or pans and zooms (zoom mode).
// Mode changes and the reset run after the loading overlay is drawn. Apply stores the composite
// at the photo's pixel size. Main thread only.
#pragma once

#include <QPointer>

#include "factory/tools/FacCanvasViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class FacSplashViewController : public FacCanvasViewController {
    Q_OBJECT
public:
    static constexpr float kPencilWidth = 30;

    explicit FacSplashViewController(QObject* parent = nullptr);

    // Hooks of the reveal tools.
    virtual void initShowView();
    virtual void creatTapView();
    void viewDidAppear(bool animated) override;

    void swithcToZoom();
    void swithcToGray();
    void swithcToColor();
    void changOperationType();
    void resetDrawImage() override;

    QColor drawingColorForView(FacDrawBaseView* view) override;
    float pencilWidthForView(FacDrawBaseView* view) override;
    int blendModelForView(FacDrawBaseView* view) override;

    int operationType() const { return m_operationType; }
    platform::Button* zoomButton() const { return m_zoomButton; }
    platform::Button* grayButton() const { return m_grayButton; }
    platform::Button* colorButton() const { return m_colorButton; }
    platform::Label* zoomButtonLabel() const { return m_zoomButtonLabel; }
    platform::Label* grayButtonLabel() const { return m_grayButtonLabel; }
    platform::Label* colorButtonLabel() const { return m_colorButtonLabel; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    // Builds the canvas around `canvas` (already made with the view's bounds).
    void installTapView(FacDrawBaseView* canvas);
    void switchTo(int type);

private:
    QPointer<platform::View> m_topView;
    QPointer<platform::View> m_splashBottomView;
    QPointer<platform::Button> m_zoomButton;
    QPointer<platform::Button> m_grayButton;
    QPointer<platform::Button> m_colorButton;
    QPointer<platform::Label> m_zoomButtonLabel;
    QPointer<platform::Label> m_grayButtonLabel;
    QPointer<platform::Label> m_colorButtonLabel;
    int m_operationType = 0;
};
