// BarButtonItem: stands in for the phone framework's bar button item, one button (or space) of a
// navigation bar or toolbar.
//
// An item has a title, an image, one of the system items (drawn icons or standard titles), or a
// custom view; a style (plain, bordered, done); an enabled flag; and an action run when the bar's
// button for it is tapped. Flexible spaces share a toolbar's free width; fixed spaces take
// `width`. The bars draw the item and follow its changes (`changed`).
//
// Ownership: an item owns (QObject child) a custom view that had no parent. Bars and navigation
// items do not own the items they show unless the item had no parent.
// Not reproduced: landscape images, per-item tint colours, possible-titles sizing.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ui/View.h"

namespace platform {

class BarButtonItem : public QObject {
    Q_OBJECT
public:
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    enum class SystemItem {
        Done,
        Cancel,
        Edit,
        Save,
        Add,
        FlexibleSpace,
        FixedSpace,
        Compose,
        Reply,
        Action,
        Organize,
        Bookmarks,
        Search,
        Refresh,
        Stop,
        Camera,
        Trash,
        Play,
        Pause,
        Rewind,
        FastForward,
        Undo,
        Redo,
    };

    BarButtonItem(const QString& title, Style style, QObject* parent = nullptr);
    BarButtonItem(const QImage& image, Style style, QObject* parent = nullptr);
    explicit BarButtonItem(SystemItem systemItem, QObject* parent = nullptr);
    explicit BarButtonItem(View* customView, QObject* parent = nullptr);

    // The action runs on a tap; it is skipped once a non-null `target` is destroyed.
    void setTargetAction(QObject* target, std::function<void()> action);
    // Runs the action now (what a tap on the item's button does).
    void sendAction();

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    Style style() const { return m_style; }
    void setStyle(Style style);
    std::optional<SystemItem> systemItem() const { return m_systemItem; }
    bool isFlexibleSpace() const { return m_systemItem == SystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return m_systemItem == SystemItem::FixedSpace; }
    // A fixed space's width, or the button's width (0: as wide as its content needs).
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    View* customView() const { return m_customView.data(); }
    void setCustomView(View* view);

signals:
    void changed();

private:
    QString m_title;
    QImage m_image;
    Style m_style = Style::Plain;
    std::optional<SystemItem> m_systemItem;
    qreal m_width = 0;
    bool m_enabled = true;
    int m_tag = 0;
    QPointer<View> m_customView;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    std::function<void()> m_action;
};

}  // namespace platform
