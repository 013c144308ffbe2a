/*
 * Base tile: emptying it clears only the name, through the virtual setter that subclasses
 * override.
 */
#include "album/home/AlbumItemButton.h"

AlbumItemButton::AlbumItemButton(QObject* parent) : ViewController(parent) {}

void AlbumItemButton::setAllToNIL() {
    setName(QString());
}
