/*
 * Finds the pixels a view contributes by grabbing the window twice, once with the view shown and
 * once with it hidden. It then takes the bounding box of the pixels whose largest channel
 * difference reaches a threshold.
 */
#include "support/DrawnInk.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace testsupport {
namespace {

// Smoothed edges blend into what lies behind; only clearer changes count as ink.
constexpr int kLeastChange = 48;

}  // namespace

// The caller's hidden state is restored after both grabs, so a hidden view is measured as if it
// were shown.
QRect inkOf(platform::Window* window, platform::View* view) {
    const bool hidden = view->isHidden();
    view->setHidden(false);
    const QImage with = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    view->setHidden(true);
    const QImage without = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    view->setHidden(hidden);
    QRect ink;
    // Only the overlap of the two grabs is compared, so two grabs of different sizes never read
    // outside either image.
    for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
        for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            const int change =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            // Example: a pixel going from (10,10,10) to (50,70,20) changes by 60 in green and
            // counts; one that shifts by 40 in every channel does not.
            if (change >= kLeastChange) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

}  // namespace testsupport
