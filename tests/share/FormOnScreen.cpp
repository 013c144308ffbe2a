/*
 * Finds text fields by the label drawn to their left, clears and types into them with key presses,
 * and taps bar buttons by title. It measures typed text by counting dark pixels in a grab of the
 * window. fillFormAndTap and typeFormWithKeys build on the lookup, typing and pixel helpers.
 * Failures are reported through gtest, and a fatal assertion returns only from the helper, not
 * from the calling test.
 */
#include "share/FormOnScreen.h"

#include <QImage>

#include <gtest/gtest.h>

#include "platform/ui/BarButtonView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/KeyboardHelpers.h"
#include "support/UiHelpers.h"

namespace sharetest {
namespace {

// The view's bounds converted with a null target view. fieldBesideLabel compares this frame across
// views, and darkPixelsDrawnIn scales it onto the grabbed image.
QRectF inWindow(const platform::View* view) {
    return view->convertRectToView(view->bounds(), nullptr);
}

}  // namespace

platform::TextField* fieldBesideLabel(platform::Window* window, const QString& label) {
    platform::View* root = window->windowView();
    const QList<platform::Label*> labels = testsupport::findViewsOfType<platform::Label>(root);
    for (platform::Label* shownLabel : labels) {
        if (shownLabel->text() != label || !testsupport::isShown(shownLabel)) {
            continue;
        }
        const QRectF labelRect = inWindow(shownLabel);
        for (auto* field : testsupport::findViewsOfType<platform::TextField>(root)) {
            const QRectF fieldRect = inWindow(field);
            // A field belongs to the label when it starts at or right of the label's right edge,
            // with one unit of slack, and its vertical span contains the label's centre. With a
            // label spanning y 10 to 30 (centre 20), a field from 5 to 40 qualifies; one from 25
            // to 60 does not.
            if (testsupport::isShown(field) && fieldRect.left() >= labelRect.right() - 1 &&
                fieldRect.top() < labelRect.center().y() &&
                fieldRect.bottom() > labelRect.center().y()) {
                return field;
            }
        }
    }
    // Non-fatal, so callers still get null and must check it.
    ADD_FAILURE() << "no field is drawn beside the label " << label.toStdString();
    return nullptr;
}

void typeIntoField(platform::Window* window, const QString& label, const QString& value) {
    platform::TextField* field = fieldBesideLabel(window, label);
    if (!field) {
        return;
    }
    testsupport::tap(field);
    ASSERT_TRUE(field->isFirstResponder()) << "tapping the field did not start editing";
    // Select-all then Backspace empties the field whatever it held, so the value replaces the old
    // text instead of being appended to it.
    testsupport::pressKey(window, Qt::Key_A, Qt::ControlModifier);
    testsupport::pressKey(window, Qt::Key_Backspace);
    testsupport::typeText(window, value);
    // Lets the field redraw before any pixel count.
    testsupport::settle();
}

void tapBarButton(platform::Window* window, const QString& title) {
    for (auto* button :
         testsupport::findViewsOfType<platform::BarButtonView>(window->windowView())) {
        if (button->displayedText() == title && testsupport::isShown(button)) {
            testsupport::tap(button);
            return;
        }
    }
    ADD_FAILURE() << "no bar button titled " << title.toStdString() << " is shown";
}

void fillFormAndTap(platform::Window* window, const QList<FormEntry>& entries,
                    const QString& send) {
    for (const FormEntry& entry : entries) {
        SCOPED_TRACE(entry.label.toStdString());
        platform::TextField* field = fieldBesideLabel(window, entry.label);
        ASSERT_NE(field, nullptr);
        // Emptying first and seeing zero dark pixels shows that the count measures typed text, not
        // the field's border or background.
        typeIntoField(window, entry.label, {});
        EXPECT_EQ(darkPixelsDrawnIn(window, field), 0) << "an emptied field still draws text";
        typeIntoField(window, entry.label, entry.value);
        if (!entry.value.isEmpty()) {
            EXPECT_GT(darkPixelsDrawnIn(window, field), 0) << "the typed text is not drawn";
        }
    }
    tapBarButton(window, send);
}

void fillLoginFormAndTap(platform::Window* window, const QString& email, const QString& password) {
    fillFormAndTap(window,
                   {{QStringLiteral("Email"), email}, {QStringLiteral("Password"), password}},
                   QStringLiteral("Login"));
}

void typeFormWithKeys(platform::Window* window, const QList<FormEntry>& entries) {
    testsupport::settle();  // the form takes the caret once it has appeared
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FormEntry& entry = entries[i];
        SCOPED_TRACE(entry.label.toStdString());
        platform::TextField* field = fieldBesideLabel(window, entry.label);
        ASSERT_NE(field, nullptr);
        // The caret must have moved here by itself: from the form for the first entry, from Tab
        // for the others.
        ASSERT_TRUE(field->isFirstResponder()) << "the caret is not in the field";
        EXPECT_GT(testsupport::caretPixelsDrawnIn(window, field), 0) << "no caret is drawn there";
        testsupport::typeText(window, entry.value);
        if (!entry.value.isEmpty()) {
            EXPECT_GT(darkPixelsDrawnIn(window, field), 0) << "the typed text is not drawn";
        }
        if (i + 1 < entries.size()) {
            testsupport::pressTab(window);
        } else {
            testsupport::pressKey(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        }
    }
}

int darkPixelsDrawnIn(platform::Window* window, platform::TextField* field) {
    const QImage drawn = window->grab().toImage();
    const qreal scale = window->scale();
    const QRectF rect = inWindow(field);
    // Logical coordinates are scaled to the grab's pixels. At scale 2, a field from (10,20) to
    // (110,44) covers pixels (20,40) to (220,88).
    const QRect pixels(QPointF(rect.topLeft() * scale).toPoint(),
                       QPointF(rect.bottomRight() * scale).toPoint());
    int dark = 0;
    // Clipped to the image; the rect's bottom row and right column are not scanned.
    for (int y = std::max(0, pixels.top()); y < std::min(drawn.height(), pixels.bottom()); ++y) {
        for (int x = std::max(0, pixels.left()); x < std::min(drawn.width(), pixels.right()); ++x) {
            // QColor lightness runs from 0 to 255; anything below 110 counts as text or a bullet.
            if (drawn.pixelColor(x, y).lightness() < 110) {
                ++dark;
            }
        }
    }
    return dark;
}

}  // namespace sharetest
