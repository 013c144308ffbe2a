/*
 * Each setter stores the new value and emits changed only when it differs, so setting the same
 * title, view or button again redraws nothing. Title, title view and back button always emit
 * changed(false); the left and right buttons and the back-button flag pass their animated argument
 * on. Views and buttons that arrive without a QObject parent become children of the item.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace platform {

NavigationItem::NavigationItem(const QString& title, QObject* parent)
    : QObject(parent), m_title(title) {}

// Null is ignored and an object that already has a parent keeps it. Replacing a button deletes
// nothing: the old one stays a child until the item goes.
void NavigationItem::adopt(QObject* object) {
    if (object && !object->parent()) {
        object->setParent(this);
    }
}

void NavigationItem::setTitle(const QString& title) {
    if (title != m_title) {
        m_title = title;
        emit changed(false);
    }
}

void NavigationItem::setTitleView(View* view) {
    if (view == m_titleView) {
        return;
    }
    adopt(view);
    m_titleView = view;
    emit changed(false);
}

void NavigationItem::setLeftBarButtonItemAnimated(BarButtonItem* item, bool animated) {
    if (item != m_left) {
        adopt(item);
        m_left = item;
        emit changed(animated);
    }
}

void NavigationItem::setRightBarButtonItemAnimated(BarButtonItem* item, bool animated) {
    if (item != m_right) {
        adopt(item);
        m_right = item;
        emit changed(animated);
    }
}

void NavigationItem::setBackBarButtonItem(BarButtonItem* item) {
    if (item != m_back) {
        adopt(item);
        m_back = item;
        emit changed(false);
    }
}

void NavigationItem::setHidesBackButtonAnimated(bool hides, bool animated) {
    if (hides != m_hidesBackButton) {
        m_hidesBackButton = hides;
        emit changed(animated);
    }
}

}  // namespace platform
