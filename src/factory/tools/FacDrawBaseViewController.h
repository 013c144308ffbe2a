// FacDrawBaseViewController: the brush tools' screen. A bottom bar of four buttons (zoom, colour,
// size, eraser), a secondary panel that slides in above them (colour swatches, a brush-size
// slider or an eraser-size slider) and the canvas (FacDrawBaseView). The size and colour panels
// and every colour choice select painting, the eraser panel erasing, the zoom panel pan-and-zoom;
// painting and erasing take effect after the loading overlay is drawn (a zero-second timer),
// since switching rebuilds full-size pictures.
//
// A concrete brush sets its palette and art names after construction and may replace the canvas
// (createDrawingView), the data-source answers and the panel hooks, which set the four buttons'
// art and then call the base. Apply stores the composite at the photo's pixel size. Main thread
// only.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>

#include "factory/tools/FacCanvasViewController.h"
#include "factory/tools/FacColorDO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"

class FacDrawBaseViewController : public FacCanvasViewController {
    Q_OBJECT
public:
    static constexpr float kStartSize = 15;
    static constexpr float kMinimumSize = 1;
    static constexpr float kMaximumSize = 30;
    // Swatch buttons are tagged from here, in palette order.
    static constexpr int kSwatchTagBase = 200;
    static constexpr qreal kSwatchStep = 50;

    explicit FacDrawBaseViewController(QObject* parent = nullptr);

    // Hooks.
    virtual void createDrawingView();
    virtual void zoom();
    virtual void showColorView();
    virtual void showSizeView();
    virtual void showEraserView();
    QColor drawingColorForView(FacDrawBaseView* view) override;
    float pencilWidthForView(FacDrawBaseView* view) override;
    int blendModelForView(FacDrawBaseView* view) override;
    void resetDrawImage() override;

    void changePencilColor(platform::Button* swatch);
    void setPencilColorButtonSelected(platform::Button* swatch);
    void changePencilSize(platform::Slider* slider);
    void changeEraserSize(platform::Slider* slider);
    void sliderBeginActions();
    void sliderEndActions();
    void changeTypeByTimer();
    void closeMenu();
    void showChangMenuAnimation();
    void scrollAnimationStop();
    void saveCurrentSizeImage();

    void viewDidAppear(bool animated) override;

    QList<FacColorDO> colorArray() const { return m_colorArray; }
    void setColorArray(const QList<FacColorDO>& colors) { m_colorArray = colors; }
    QString colorsName() const { return m_colorsName; }
    void setColorsName(const QString& format) { m_colorsName = format; }
    QString colorButtonsName() const { return m_colorButtonsName; }
    void setColorButtonsName(const QString& format) { m_colorButtonsName = format; }
    int colorIndex() const { return m_colorIndex; }
    QColor currentColor() const { return m_currentColor; }
    int type() const { return m_type; }
    float currentPencelSize() const { return m_currentPencelSize; }
    float currentEraserSize() const { return m_currentEraserSize; }
    platform::View* secMenuView() const { return m_secMenuView; }
    platform::ScrollView* colorView() const { return m_colorView; }
    platform::ScrollView* sizeView() const { return m_sizeView; }
    platform::ScrollView* eraserView() const { return m_eraserView; }
    platform::Slider* currentPencilSlider() const { return m_currentPencilSlider; }
    platform::Slider* currentEraserSlider() const { return m_currentEraserSlider; }
    platform::Button* zoomButton() const { return m_zoomButton; }
    platform::Button* sizeButton() const { return m_sizeButton; }
    platform::Button* colorButton() const { return m_colorButton; }
    platform::Button* eraserButton() const { return m_eraserButton; }
    platform::Button* selectedColorButton() const { return m_selectedColorButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    // The secondary panel fades with the bottom bar.
    platform::View* barCompanion() const override { return m_secMenuView; }

private:
    enum class Panel { Size, Eraser };
    void showSliderPanel(Panel panel);
    void switchTypeAfterOverlay(int type);
    void putPanelInPlace();
    void clearPanel();
    platform::ScrollView* makeSliderView(Panel panel);

    QPointer<platform::View> m_secMenuView;
    QPointer<platform::ScrollView> m_colorView;
    QPointer<platform::ScrollView> m_sizeView;
    QPointer<platform::ScrollView> m_eraserView;
    float m_currentEraserSize = kStartSize;
    float m_currentPencelSize = kStartSize;
    QPointer<platform::Slider> m_currentEraserSlider;
    QPointer<platform::Slider> m_currentPencilSlider;
    QList<FacColorDO> m_colorArray;
    QPointer<platform::Button> m_zoomButton;
    QPointer<platform::Button> m_sizeButton;
    QPointer<platform::Button> m_colorButton;
    QPointer<platform::Button> m_eraserButton;
    QPointer<platform::Button> m_selectedColorButton;
    QString m_colorsName;
    QString m_colorButtonsName;
    int m_colorIndex = 1;
    QColor m_currentColor;
    int m_type = 0;
    QPointer<platform::Label> m_zoomBtnLabel;
    QPointer<platform::Label> m_colorBtnlabel;
    QPointer<platform::Label> m_sizeBtnLabel;
    QPointer<platform::Label> m_eraserBtnLabel;
};
