// FacSceneFlattener: draws the scene tool's photo layer (the content view holding the movable,
// turnable photo) into one picture at the photo's own pixel density, never more than 4096 pixels
// on a side, and puts the views back as they were. Main thread only.
#pragma once

#include <QImage>

namespace platform {
class View;
}  // namespace platform
class FacSceneView;

class FacSceneFlattener {
public:
    // A null picture when there is no photo to draw.
    [[nodiscard]] static QImage flatten(platform::View* content, FacSceneView* sceneView);
};
