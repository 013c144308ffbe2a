#include "support/FontFit.h"

#include <QStringList>

#include "platform/ui/Font.h"

namespace testsupport {

int largestFittingFontSize(const QString& text, const QString& family, const QSizeF& box) {
    // Measured as the lines are laid out: wrapped within the width, with room to overflow below.
    const QSizeF limit(box.width(), box.height() + 480);
    // No word is broken over two lines at that size.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto wordsWhole = [&](int size) {
        for (const QString& word : words) {
            if (platform::Font::wrapText(word.trimmed(),
                                         platform::Font::fontWithNameSize(family, size),
                                         box.width(), 0, platform::LineBreakMode::WordWrap)
                    .size() > 1) {
                return false;
            }
        }
        return true;
    };
    // Words are kept whole wherever some size allows it.
    const bool keepWhole = wordsWhole(1);
    int best = 1;
    for (int size = 1; size <= 199; ++size) {
        if (platform::Font::sizeWithFontConstrainedToSizeLineBreakMode(
                text, platform::Font::fontWithNameSize(family, size), limit,
                platform::LineBreakMode::WordWrap)
                    .height() <= box.height() &&
            (!keepWhole || wordsWhole(size))) {
            best = size;
        }
    }
    return best;
}

}  // namespace testsupport
