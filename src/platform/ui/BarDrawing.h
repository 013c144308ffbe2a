// Drawing shared by the navigation bar, the toolbar and their buttons: the bars' top-lit
// gradients, the bevelled bordered buttons (and the back button's arrow shape), and the icons
// of the system bar button items. Everything is drawn with QPainter; there is no art file.
#pragma once

#include <QColor>
#include <QRectF>

#include "platform/ui/BarButtonItem.h"

class QPainter;

namespace platform {

// The phone's bar styles; the numbers are the ones screens store.
enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

namespace BarDrawing {

inline constexpr qreal kButtonHeight = 30;
inline constexpr qreal kButtonFontSize = 12;
inline constexpr qreal kIconSize = 20;

// A bar's background. `edgeAtBottom`: the dark hairline goes at the bottom (navigation bar) or
// at the top (toolbar).
void drawBarBackground(QPainter& painter, const QRectF& rect, BarStyle style, const QColor& tint,
                       bool edgeAtBottom);
// The face colour of bordered buttons on such a bar; done buttons are blue whatever the bar.
QColor buttonColor(BarStyle style, const QColor& tint, bool done);
// A bordered button's shape, with the back arrow's point on the left when `back`.
void drawButtonShape(QPainter& painter, const QRectF& rect, const QColor& face, bool highlighted,
                     bool back);
// White text with the bars' engraved shadow, centred in `rect`, elided to fit.
void drawButtonTitle(QPainter& painter, const QRectF& rect, const QString& title, bool enabled);
// A system item's icon (white, for dark faces) centred in `rect`. Items with a title draw nothing.
void drawSystemIcon(QPainter& painter, BarButtonItem::SystemItem item, const QRectF& rect,
                    const QColor& color);

}  // namespace BarDrawing
}  // namespace platform
