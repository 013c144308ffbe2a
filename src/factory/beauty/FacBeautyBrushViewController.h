// FacBeautyBrushViewController: what the whitening, hair-dye and lip-gloss brushes share. Each is
// a configuration of the brush base: a palette whose colours all carry the tool's alpha, the blend
// mode that lays the photo over the chosen colour (the tinted picture the brush reveals), the
// swatch and button art, and the title. Hair dye and lip gloss also double the photo's size once
// the screen has appeared (the opening zoom), and their reset shows the preview at that size.
// Main thread only.
#pragma once

#include <QList>

#include "factory/tools/FacColorDO.h"
#include "factory/tools/FacDrawBaseViewController.h"

class FacBeautyBrushViewController : public FacDrawBaseViewController {
    Q_OBJECT
public:
    static constexpr double kOpeningZoomSeconds = 0.8;
    static constexpr double kResetSeconds = 0.3;

    enum class OpeningZoom { None, Double };
    struct Config {
        QList<FacColorDO> palette;
        int blendMode;
        QString colorsName;        // swatch art, "%1" the colour's number from 1
        QString colorButtonsName;  // the colour button's art, the same way
        QString titleKey;
        QString artPrefix;  // the tool's folder and prefix, as "FacWhitening/fa_mbjm"
        QString sizeArt;    // the size button's art (its chosen look adds "1")
        OpeningZoom openingZoom;
    };

    explicit FacBeautyBrushViewController(Config config, QObject* parent = nullptr);

    int blendModelForView(FacDrawBaseView* view) override;
    void zoom() override;
    void showEraserView() override;
    void showSizeView() override;
    void showColorView() override;
    void viewDidAppear(bool animated) override;
    void resetDrawImage() override;

    bool needZoom() const { return m_needZoom; }

protected:
    void viewDidLoad() override;

private:
    enum class Chosen { Zoom, Size, Eraser, Color };
    void setMenuButtonArt(Chosen chosen);
    // The photo view and the back view at `frame`, in an animation of `seconds`.
    void frameShownPicture(const QRectF& frame, double seconds, const QImage& picture = {});

    const Config m_config;
    bool m_needZoom = false;
};
