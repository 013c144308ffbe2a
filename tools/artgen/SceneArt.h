// The built-in scenes of the scene tool: one picture per category ("Scene/<category>/598/
// <category>_scene1.png", 598 pixels wide) with a transparent window, and "SceneRect.plist", the
// windows in the pictures' pixels. Both are written from the same table, so a window always lies
// where its picture is clear.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QStringList>

class SceneArt {
public:
    struct Scene {
        QString category;  // "card", "classic" or "holiday"
        QSize size;        // pixels
        QRectF window;     // pixels of the picture
    };

    static const QList<Scene>& scenes();
    static QString picturePath(const Scene& scene);
    // The scene's picture: opaque ornament around a fully transparent window.
    static QImage paint(const Scene& scene);
    // The property list of the windows: per category an array holding its window as four numbers.
    static QByteArray rectPlist();
    // Writes every picture and the property list into the package; false, with errors, when a
    // file could not be written.
    [[nodiscard]] static bool write(const QString& packageDir, QStringList* errors);
};
