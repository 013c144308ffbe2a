// TabBarItem: what a tab bar shows for one screen: a title under a picture. The picture is used
// as a stencil (only its alpha counts), drawn grey while the tab is not chosen and lit when it is.
// A view controller makes its item on first use and keeps its title in step with its own.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace platform {

class TabBarItem : public QObject {
    Q_OBJECT
public:
    explicit TabBarItem(const QString& title = {}, const QImage& image = {},
                        QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);

signals:
    void changed();

private:
    QString m_title;
    QImage m_image;
};

}  // namespace platform
