/*
 * A ViewController subclass whose setAllToNIL reset clears its name to an empty string.
 */
#include "album/AlbumItemButton.h"

AlbumItemButton::AlbumItemButton(QObject* parent) : ViewController(parent) {}

void AlbumItemButton::setAllToNIL() {
    setName(QString());
}
