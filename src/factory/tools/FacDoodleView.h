// FacDoodleView: the doodle tool's canvas. Painting reveals a solid fill of the chosen colour
// (the photo plays no part in it); erasing reveals the photo.
#pragma once

#include "factory/tools/FacDrawBaseView.h"

class FacDoodleView : public FacDrawBaseView {
    Q_OBJECT
public:
    using FacDrawBaseView::FacDrawBaseView;

    void resetBackImage() override;
};
