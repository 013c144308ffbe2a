// Stand-ins for the screens one room opens of another through the class registry: each is of the
// type its opener asks for, keeps what it was handed and shows nothing of its own. Registered
// under the real screen's name with registerStandIn, it carries that name as its object name.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

#include "platform/core/ClassRegistry.h"
#include "shell/base/PhotoCollageScreen.h"
#include "shell/base/PhotoEditScreen.h"

class COImage;

namespace testsupport {

// The editor as the album's screens open it.
class EditorStandIn : public PhotoEditScreen {
    Q_OBJECT
public:
    void setImage(std::shared_ptr<COImage> photo) override { image = std::move(photo); }
    std::shared_ptr<COImage> image;
};

// The collage screen as the home screen opens it.
class CollageStandIn : public PhotoCollageScreen {
    Q_OBJECT
public:
    void setDefaultImages(const QList<QImage>& pictures) override { images = pictures; }
    QList<QImage> images;
};

// Registers T under `name`; each one made carries `name` as its object name.
template <class T>
void registerStandIn(const QString& name) {
    platform::ClassRegistry::registerClass(name, [name] {
        auto* screen = new T;
        screen->setObjectName(name);
        return screen;
    });
}

// Leaves the names unregistered again (the registry outlives a test).
void unregisterScreens(const QStringList& names);

}  // namespace testsupport
