// NavigationItem: stands in for the phone framework's navigation item, what a navigation bar
// shows while one screen is on top: the title (or a title view in its place), the left and right
// bar button items, and the back button the next screen's bar shows to come back here.
//
// A view controller makes its own item on first use (ViewController::navigationItem). The item
// owns (QObject child) a title view and bar button items that had no parent. `changed` tells the
// bar to redraw; `animated` asks for a fade.
// Not reproduced: prompts, several left or right items.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {

class View;
class BarButtonItem;

class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(const QString& title = {}, QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    View* titleView() const { return m_titleView.data(); }
    void setTitleView(View* view);

    BarButtonItem* leftBarButtonItem() const { return m_left.data(); }
    void setLeftBarButtonItem(BarButtonItem* item) { setLeftBarButtonItemAnimated(item, false); }
    void setLeftBarButtonItemAnimated(BarButtonItem* item, bool animated);
    BarButtonItem* rightBarButtonItem() const { return m_right.data(); }
    void setRightBarButtonItem(BarButtonItem* item) { setRightBarButtonItemAnimated(item, false); }
    void setRightBarButtonItemAnimated(BarButtonItem* item, bool animated);
    // Shown by the bar of the next screen instead of a back button titled with this title.
    BarButtonItem* backBarButtonItem() const { return m_back.data(); }
    void setBackBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) { setHidesBackButtonAnimated(hides, false); }
    void setHidesBackButtonAnimated(bool hides, bool animated);

signals:
    void changed(bool animated);

private:
    void adopt(QObject* object);

    QString m_title;
    QPointer<View> m_titleView;
    QPointer<BarButtonItem> m_left;
    QPointer<BarButtonItem> m_right;
    QPointer<BarButtonItem> m_back;
    bool m_hidesBackButton = false;
};

}  // namespace platform
