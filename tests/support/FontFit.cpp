#include "support/FontFit.h"

#include "platform/ui/Font.h"

namespace testsupport {

int largestFittingFontSize(const QString& text, const QString& family, const QSizeF& box) {
    // Measured as the lines are laid out: wrapped within the width, with room to overflow below.
    const QSizeF limit(box.width(), box.height() + 480);
    int best = 1;
    for (int size = 1; size <= 199; ++size) {
        if (platform::Font::sizeWithFontConstrainedToSizeLineBreakMode(
                text, platform::Font::fontWithNameSize(family, size), limit,
                platform::LineBreakMode::WordWrap)
                .height() <= box.height()) {
            best = size;
        }
    }
    return best;
}

}  // namespace testsupport
