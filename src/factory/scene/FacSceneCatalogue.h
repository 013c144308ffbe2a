// FacSceneCatalogue: the scenes a category of the scene tool offers, in page order: the built-in
// scene of the category (its picture in the package, its window from "SceneRect.plist"), then the
// scenes of the category's resource type downloaded as packs ("scene.png" and "rect.json" in the
// pack's folder, in Documents or in Caches).
//
// Every scene is checked from its picture's header before it is listed, and one that could not
// be shown is left out: a picture that cannot be read, one larger than kMaximumSide pixels on a
// side (refused before anything is decoded), an empty window or one not wholly inside the
// picture. A downloaded scene without its files or with a "rect.json" that is no JSON is also
// taken out of the installed-resource index. Main thread only.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

#include "factory/scene/FacSceneImageDO.h"

class FacSceneCatalogue {
public:
    static constexpr int kMaximumSide = 4096;
    // A "rect.json" longer than this is no window description.
    static constexpr qint64 kMaximumRectJsonBytes = 64 * 1024;

    using SceneList = QList<std::shared_ptr<FacSceneImageDO>>;

    FacSceneCatalogue() = delete;

    // 0 card, 1 classic, any other value holiday.
    static QString categoryName(int sceneType);
    static QString getResType(int sceneType);
    // "Scene/<category>/598/<category>_scene<number>.png" in the package.
    static QString builtInScenePath(int sceneType, int number = 1);

    // The scenes of a category in page order, checked.
    static SceneList scenes(int sceneType);
    static SceneList addDownloadedResources(int sceneType);

    // Entry `index` of the category's list in the package's "SceneRect.plist".
    static std::optional<QRectF> getLocalSceneRectByType(const QString& category, int index);
    // The JSON object of "rect.json" in that pack folder, or nothing when there is no such file,
    // it is too long or it is no JSON object.
    static std::optional<QJsonObject> getRectJsonDic(const QString& folder);
    // "scene_rect" of the object; members that are missing or no numbers read 0.
    static QRectF getDownloadSceneRect(const QJsonObject& json);

    // Reads the picture's size from its header and checks the scene against it (the rules
    // above); true, with the size stored, when the scene can be listed. A downloaded scene's size
    // is what its pack's install check found (downloadedPictureSize: a PNG or JPEG that decodes),
    // its pixel data never read on the main thread: a picture changed since is checked again on
    // the picture pool while the main thread waits with its run loop turning.
    [[nodiscard]] static bool checkScene(FacSceneImageDO& scene);
};
