// FacDoodleViewController: the doodle tool. Freehand painting on the photo in one of the 24
// palette colours with a brush of 1 to 30 points, erasing back to the photo, and panning and
// zooming in a third mode; the brush base does the work, this screen gives it the palette, the
// canvas, the title and the bottom buttons' art for each panel.
#pragma once

#include "factory/tools/FacDrawBaseViewController.h"

class FacDoodleViewController : public FacDrawBaseViewController {
    Q_OBJECT
public:
    // The painted colour lies over the photo: destination over.
    static constexpr int kBlendMode = 21;

    explicit FacDoodleViewController(QObject* parent = nullptr);

    void createDrawingView() override;
    int blendModelForView(FacDrawBaseView* view) override;
    void zoom() override;
    void showSizeView() override;
    void showEraserView() override;
    void showColorView() override;

protected:
    void viewDidLoad() override;

private:
    enum class Chosen { Zoom, Size, Eraser, Color };
    void setBottomButtonArt(Chosen chosen);
};
