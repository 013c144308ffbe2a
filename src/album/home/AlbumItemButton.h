// AlbumItemButton: one tile of a paged tile view. The base keeps the item number and the delegate
// and offers the tile's content operations for subclasses; its getters give nothing and its
// setters do nothing, apart from setAllToNIL, which clears the name.
#pragma once

#include <QImage>
#include <QString>

#include "album/home/AlbumItemViewDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/ViewController.h"

class AlbumItemButton : public platform::ViewController {
    Q_OBJECT
public:
    explicit AlbumItemButton(QObject* parent = nullptr);

    // The item this tile shows.
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int itemIndex) { m_itemIndex = itemIndex; }
    // Not retained.
    AlbumItemViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumItemViewDelegate* delegate) { m_delegate.reset(delegate); }

    virtual QString name() const { return {}; }
    virtual void setName(const QString& name) { (void)name; }
    virtual int count() const { return 0; }
    virtual void setCount(int count) { (void)count; }
    virtual QImage photoImage() const { return {}; }
    virtual void setPhotoImage(const QImage& image) { (void)image; }
    // True marks the "add" tile.
    virtual void setAddIcon(bool addIcon) { (void)addIcon; }
    // Empties a tile that shows no item.
    virtual void setAllToNIL();

private:
    int m_itemIndex = 0;
    platform::DelegatePointer<AlbumItemViewDelegate> m_delegate;
};
