#include "support/ShownControls.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace testsupport {
namespace {

using platform::Button;
using platform::Control;
using platform::Label;
using platform::View;
using platform::ViewController;

// A pixel changed by this much (0 to 255, any channel) is drawn by the control, not smoothing.
constexpr int kDrawnDifference = 24;
// So many changed device pixels make a control seen.
constexpr int kDrawnPixels = 4;
// The least lightness step between a label's text and what lies under it (0 to 255) that reads.
constexpr int kLegibleStep = 32;
// A custom button showing nothing is the hit area of a picture or text it covers this much of.
constexpr qreal kHitAreaCover = 0.5;

bool isClear(const View* view) {
    return view->isHidden() || view->alpha() <= 0.05;
}

bool shownInTree(const View* view) {
    for (const View* v = view; v; v = v->superview()) {
        if (isClear(v)) {
            return false;
        }
    }
    return true;
}

bool hasText(const Label* label) {
    return !label->text().trimmed().isEmpty() && label->textColor().alpha() > 0;
}

// The view inside a control (a button's title) is checked as part of that control.
bool insideControl(const View* view) {
    for (const QObject* up = view->parent(); up; up = up->parent()) {
        if (qobject_cast<const Control*>(up)) {
            return true;
        }
    }
    return false;
}

bool isCandidate(View* view) {
    if (insideControl(view)) {
        return false;
    }
    if (qobject_cast<Control*>(view) || qobject_cast<platform::TextView*>(view)) {
        return true;
    }
    const auto* label = qobject_cast<Label*>(view);
    return label && hasText(label);
}

QString nameOf(const View* view) {
    QString name = QString::fromLatin1(view->metaObject()->className());
    const QString text = view->displayedText();
    if (!text.isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(text);
    }
    return name;
}

QRectF inWindow(const View* view) {
    return view->convertRectToView(view->bounds(), nullptr);
}

// The window area the view can show in: the screen narrowed by every clipping view around it; no
// value when a scroll view around it has it scrolled out of sight (on purpose).
std::optional<QRectF> visibleArea(const View* view) {
    QRectF area(0, 0, platform::Window::kScreenWidth, platform::Window::kScreenHeight);
    const QRectF frame = inWindow(view);
    for (const View* up = view->superview(); up; up = up->superview()) {
        if (!up->clipsToBounds()) {
            continue;
        }
        const QRectF shown = inWindow(up);
        if (qobject_cast<const platform::ScrollView*>(up)) {
            if (!frame.intersects(shown)) {
                return std::nullopt;
            }
            continue;
        }
        area = area.intersected(shown);
    }
    return area;
}

// The part of the view the window can show, or an empty rectangle.
QRectF visiblePart(const View* view) {
    const std::optional<QRectF> area = visibleArea(view);
    return area ? inWindow(view).intersected(*area) : QRectF();
}

// Draws the window's scene over `rect` (window points) at `scale`, whole device pixels.
QImage drawRegion(QGraphicsScene* scene, const QRect& pixels, double scale) {
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const QRectF source(pixels.x() / scale, pixels.y() / scale, pixels.width() / scale,
                        pixels.height() / scale);
    scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels.size())), source,
                  Qt::IgnoreAspectRatio);
    return image;
}

int lightness(QRgb pixel) {
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

struct Difference {
    int drawnPixels = 0;    // pixels the view changes visibly
    int lightnessStep = 0;  // the largest change of lightness it makes
};

// What the view adds to the window where it stands: the region drawn with and without it.
Difference differenceOf(View* view, QGraphicsScene* scene, const QRectF& part, double scale) {
    const QRect pixels(
        QPoint(int(std::floor(part.left() * scale)), int(std::floor(part.top() * scale))),
        QPoint(int(std::ceil(part.right() * scale)) - 1,
               int(std::ceil(part.bottom() * scale)) - 1));
    Difference difference;
    if (pixels.isEmpty()) {
        return difference;
    }
    const QImage with = drawRegion(scene, pixels, scale);
    view->setHidden(true);
    const QImage without = drawRegion(scene, pixels, scale);
    view->setHidden(false);
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x) {
            const int channel =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (channel >= kDrawnDifference) {
                ++difference.drawnPixels;
            }
            difference.lightnessStep =
                std::max(difference.lightnessStep, std::abs(lightness(a[x]) - lightness(b[x])));
        }
    }
    return difference;
}

// A custom button with no art and no title of its own.
bool showsNothingOfItsOwn(const View* view) {
    const auto* button = qobject_cast<const Button*>(view);
    return button && button->buttonType() == platform::ButtonType::Custom &&
           button->currentTitle().isEmpty() && button->currentImage().isNull() &&
           button->currentBackgroundImage().isNull() && !button->backgroundColor().isValid();
}

bool isEmptyInput(const View* view) {
    if (const auto* field = qobject_cast<const platform::TextField*>(view)) {
        return field->text().isEmpty() && field->placeholder().isEmpty();
    }
    const auto* text = qobject_cast<const platform::TextView*>(view);
    return text && text->text().isEmpty();
}

bool showsContent(const View* view) {
    if (const auto* image = qobject_cast<const platform::ImageView*>(view)) {
        return !image->currentImage().isNull();
    }
    const auto* label = qobject_cast<const Label*>(view);
    return label && hasText(label);
}

void collectDrawn(View* view, QList<View*>& out) {
    if (isClear(view)) {
        return;
    }
    out.append(view);
    for (View* sub : view->subviews()) {
        collectDrawn(sub, out);
    }
}

// Whether the content-less button covers most of a picture or text drawn under it, or is a
// backdrop that catches taps around what is drawn above it.
bool isHitArea(View* button, const QList<View*>& drawn) {
    const QRectF area = inWindow(button);
    bool above = false;
    for (View* under : drawn) {
        if (under == button) {
            above = true;
            continue;
        }
        if (!showsContent(under) && !qobject_cast<Control*>(under)) {
            continue;
        }
        if (above) {
            if (!under->isDescendantOfView(button) && area.contains(visiblePart(under)) &&
                !visiblePart(under).isEmpty()) {
                return true;
            }
            continue;
        }
        const QRectF content = visiblePart(under);
        const QRectF covered = content.intersected(area);
        if (!content.isEmpty() && covered.width() * covered.height() >=
                                      kHitAreaCover * content.width() * content.height()) {
            return true;
        }
    }
    return false;
}

ViewController* ownerController(const QObject* object) {
    for (QObject* up = object->parent(); up; up = up->parent()) {
        if (auto* controller = qobject_cast<ViewController*>(up)) {
            return controller;
        }
    }
    return nullptr;
}

// Whether a control outside every window was made for a shown screen and never added: it has no
// superview at all (a control of a panel put away has its panel) and the screen that made it shows.
bool madeAndNeverAdded(const View* view) {
    if (view->superview() || !view->parent()) {
        return false;
    }
    // The whole view of a screen that is not on top (under a pushed or presented one).
    if (const auto* controller = qobject_cast<const ViewController*>(view->parent())) {
        if (controller->isViewLoaded() && const_cast<ViewController*>(controller)->view() == view) {
            return false;
        }
    }
    ViewController* owner = ownerController(view);
    return !owner || (owner->isViewLoaded() && owner->view()->window());
}

// A panel out of sight on purpose: outside the window, or under one view drawn above it.
bool isParked(View* windowView, View* container, double scale) {
    const QRectF part = visiblePart(container);
    if (part.width() < 1 || part.height() < 1) {
        return true;
    }
    const QList<QRectF> covers = contentAbove(windowView, container, scale);
    return std::any_of(covers.begin(), covers.end(),
                       [&](const QRectF& cover) { return cover.contains(part); });
}

bool inParkedPanel(View* windowView, View* view, double scale) {
    for (View* up = view->superview(); up && up != windowView; up = up->superview()) {
        if (isParked(windowView, up, scale)) {
            return true;
        }
    }
    return false;
}

// The scope the screen's views were made in: its view controller, or the view itself.
QObject* scopeOf(View* root) {
    QObject* scope = root;
    for (QObject* up = root->parent(); up; up = up->parent()) {
        if (qobject_cast<ViewController*>(up)) {
            scope = up;
        }
    }
    return scope;
}

}  // namespace

QList<UnshownControl> unshownControls(View* root, double scale) {
    QList<UnshownControl> unshown;
    platform::Window* window = root->window() ? root->window() : platform::Window::keyWindow();
    if (!window || !window->scene()) {
        unshown.append({nameOf(root), QStringLiteral("the screen is in no window")});
        return unshown;
    }
    QGraphicsScene* scene = window->scene();
    QList<View*> drawn;
    collectDrawn(window->windowView(), drawn);

    for (View* view : scopeOf(root)->findChildren<View*>()) {
        if (!isCandidate(view)) {
            continue;
        }
        auto report = [&](const QString& problem) { unshown.append({nameOf(view), problem}); };
        if (!view->window()) {
            if (!isClear(view) && madeAndNeverAdded(view)) {
                report(QStringLiteral("is not in the view tree (made in a %1, never added)")
                           .arg(QString::fromLatin1(view->parent()->metaObject()->className())));
            }
            continue;
        }
        if (!view->isDescendantOfView(window->windowView()) || !shownInTree(view)) {
            continue;
        }
        if (view->bounds().width() < 1 || view->bounds().height() < 1) {
            report(QStringLiteral("has no size: %1").arg(rectText(inWindow(view))));
            continue;
        }
        const std::optional<QRectF> area = visibleArea(view);
        if (!area) {
            continue;  // scrolled away
        }
        const QRectF part = inWindow(view).intersected(*area);
        if (part.width() < 1 || part.height() < 1) {
            if (inParkedPanel(window->windowView(), view, scale)) {
                continue;
            }
            report(QStringLiteral("lies at %1, outside the window or its clipping view %2")
                       .arg(rectText(inWindow(view)), rectText(*area)));
            continue;
        }
        if (isEmptyInput(view)) {
            continue;  // an empty field shows only what its form draws around it
        }
        const Difference difference = differenceOf(view, scene, part, scale);
        if (difference.drawnPixels < kDrawnPixels) {
            if (showsNothingOfItsOwn(view) && isHitArea(view, drawn)) {
                continue;
            }
            const QList<QRectF> covers = contentAbove(window->windowView(), view, scale);
            const auto cover = std::find_if(covers.begin(), covers.end(),
                                            [&](const QRectF& c) { return c.contains(part); });
            if (cover != covers.end()) {
                if (inParkedPanel(window->windowView(), view, scale)) {
                    continue;
                }
                report(QStringLiteral("is covered at %1 by a view above it drawn at %2")
                           .arg(rectText(part), rectText(*cover)));
            } else {
                report(QStringLiteral("draws nothing at %1").arg(rectText(part)));
            }
            continue;
        }
        if (qobject_cast<Label*>(view) && difference.lightnessStep < kLegibleStep) {
            report(QStringLiteral("its text hardly stands out from what is under it (lightness "
                                  "step %1 of 255)")
                       .arg(difference.lightnessStep));
        }
    }
    // Button titles: legible over the button's own art.
    for (Button* button : scopeOf(root)->findChildren<Button*>()) {
        Label* title = button->titleLabel();
        if (!title || !hasText(title) || !button->window() || !shownInTree(title) ||
            !button->isDescendantOfView(window->windowView())) {
            continue;
        }
        const QRectF part = visiblePart(title);
        if (part.width() < 1 || part.height() < 1) {
            continue;
        }
        const Difference difference = differenceOf(title, scene, part, scale);
        if (difference.drawnPixels >= kDrawnPixels && difference.lightnessStep < kLegibleStep) {
            unshown.append({nameOf(button),
                            QStringLiteral("its title hardly stands out from its art (lightness "
                                           "step %1 of 255)")
                                .arg(difference.lightnessStep)});
        }
    }
    return unshown;
}

QList<UnshownControl> withoutKnown(const QList<UnshownControl>& unshown, const char* screen,
                                   std::initializer_list<KnownUnshown> known) {
    QList<UnshownControl> left;
    for (const UnshownControl& control : unshown) {
        const QString finding = control.control + QStringLiteral(": ") + control.problem;
        const bool isKnown = std::any_of(known.begin(), known.end(), [&](const KnownUnshown& k) {
            return qstrcmp(k.screen, screen) == 0 && finding.contains(QLatin1String(k.problem));
        });
        if (!isKnown) {
            left.append(control);
        }
    }
    return left;
}

std::string describeUnshown(const QList<UnshownControl>& unshown) {
    std::string out;
    for (const UnshownControl& control : unshown) {
        out += control.control.toStdString() + ": " + control.problem.toStdString() + "\n";
    }
    return out;
}

}  // namespace testsupport
