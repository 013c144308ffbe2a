/*
 * Holds one tab's title and picture and emits changed when either is set; setting an equal title
 * emits nothing, while setting any image emits.
 */
#include "platform/ui/TabBarItem.h"

namespace platform {

TabBarItem::TabBarItem(const QString& title, const QImage& image, QObject* parent)
    : QObject(parent), m_title(title), m_image(image) {}

void TabBarItem::setTitle(const QString& title) {
    if (title != m_title) {
        m_title = title;
        emit changed();
    }
}

void TabBarItem::setImage(const QImage& image) {
    m_image = image;
    emit changed();
}

}  // namespace platform
