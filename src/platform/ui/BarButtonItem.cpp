/*
 * Builds bar button items from a title, an image, a system item or a custom view, runs their
 * action on request, and emits changed from the setters so the bars showing the item can update.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace platform {
namespace {

// Only the text system items get a title; the others return empty, which makes systemStyle choose
// Plain and BarButtonView draw an icon.
QString systemTitle(BarButtonItem::SystemItem item) {
    using S = BarButtonItem::SystemItem;
    switch (item) {
        case S::Done:
            return QStringLiteral("Done");
        case S::Cancel:
            return QStringLiteral("Cancel");
        case S::Edit:
            return QStringLiteral("Edit");
        case S::Save:
            return QStringLiteral("Save");
        case S::Undo:
            return QStringLiteral("Undo");
        case S::Redo:
            return QStringLiteral("Redo");
        default:
            return {};  // drawn as an icon
    }
}

// Done and Save take the Done style, other titled items Bordered, and icon items Plain.
BarButtonItem::Style systemStyle(BarButtonItem::SystemItem item) {
    using S = BarButtonItem::SystemItem;
    if (item == S::Done || item == S::Save) {
        return BarButtonItem::Style::Done;
    }
    return systemTitle(item).isEmpty() ? BarButtonItem::Style::Plain
                                       : BarButtonItem::Style::Bordered;
}

}  // namespace

BarButtonItem::BarButtonItem(const QString& title, Style style, QObject* parent)
    : QObject(parent), m_title(title), m_style(style) {}

BarButtonItem::BarButtonItem(const QImage& image, Style style, QObject* parent)
    : QObject(parent), m_image(image), m_style(style) {}

BarButtonItem::BarButtonItem(SystemItem systemItem, QObject* parent)
    : QObject(parent),
      m_title(systemTitle(systemItem)),
      m_style(systemStyle(systemItem)),
      m_systemItem(systemItem) {}

BarButtonItem::BarButtonItem(View* customView, QObject* parent) : QObject(parent) {
    setCustomView(customView);
}

// m_hasTarget records that a target was given, so a QPointer that became null when the target was
// destroyed can be told apart from having no target at all.
void BarButtonItem::setTargetAction(QObject* target, std::function<void()> action) {
    m_target = target;
    m_hasTarget = target != nullptr;
    m_action = std::move(action);
}

void BarButtonItem::sendAction() {
    // Nothing runs without an action, while the item is disabled, or once a given target is gone.
    if (!m_action || !m_enabled || (m_hasTarget && !m_target)) {
        return;
    }
    // A copy: the action may replace this item's action or delete the item.
    const auto action = m_action;
    action();
}

void BarButtonItem::setTitle(const QString& title) {
    if (title != m_title) {
        m_title = title;
        emit changed();
    }
}

// Unlike the other setters, this one emits changed even when the image is the same.
void BarButtonItem::setImage(const QImage& image) {
    m_image = image;
    emit changed();
}

void BarButtonItem::setStyle(Style style) {
    if (style != m_style) {
        m_style = style;
        emit changed();
    }
}

void BarButtonItem::setWidth(qreal width) {
    if (width != m_width) {
        m_width = width;
        emit changed();
    }
}

void BarButtonItem::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        emit changed();
    }
}

// Ownership is taken only of a view with no parent; replacing the custom view does not delete the
// previous one.
void BarButtonItem::setCustomView(View* view) {
    if (view == m_customView) {
        return;
    }
    m_customView = view;
    if (view && !view->QObject::parent()) {
        view->setParent(this);
    }
    emit changed();
}

}  // namespace platform
