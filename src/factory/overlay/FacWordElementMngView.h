// FacWordElementMngView: the touch layer of the word tool. It is the sticker layer with labels
// for elements: the same opacity panel, hit check, touches, pinch and flattening. A new line
// keeps the size it comes with, and adding one is not reported to the delegate (the word tool
// opens the editing box on it instead). A double tap does not zoom the photo; it is reported so
// the word tool can edit the active line. The text operations act on the active line only and do
// nothing when none is active. Main thread only.
#pragma once

#include <optional>

#include "factory/overlay/ImageElementMngView.h"
#include "platform/ui/Font.h"

namespace platform {
class Label;
}

class FacWordElementMngView : public ImageElementMngView {
    Q_OBJECT
public:
    using ImageElementMngView::ImageElementMngView;

    // Adds a text line at the label's own size, centred on the layer, active with its handles.
    void addNewElement(platform::Label* label);

    // 0 left, 1 centre, 2 right.
    void setFacTextAlignment(int alignment);
    // The font is refitted to the label's box.
    void setFacTextFont(const QString& fontName);
    void setFacTextColor(const QColor& colour);
    void hideAlphaSliderView();
    // The active line's label, its wrapper deselected and hidden while it is edited elsewhere;
    // nullptr when no line is active.
    platform::Label* getCurrentSelectedWord();
    // Shows the active line again, selected; with a text, the label takes it and the font is
    // refitted to the same box.
    void resetCurrentSelectedWithStr(const std::optional<QString>& text);
    // Removes the active line; afterwards no line is active.
    void removeSelected();

    void handleDoubleTap() override;

    static platform::TextAlignment textAlignmentOf(int alignment);

private:
    ZoomRotateEditView* activeWord() const;
};
