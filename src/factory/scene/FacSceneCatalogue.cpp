/*
 * Builds the list of scenes a category offers. scenes() first makes the built-in scene from the
 * package picture and entry 0 of the category's list in "SceneRect.plist". It then appends the
 * downloaded packs, each of which needs "scene.png" and "rect.json" in the same folder. Every
 * candidate goes through checkScene, which compares its window with the picture size read from the
 * header, and only the ones that pass are listed. Nothing is kept between calls: each call reads
 * the files again.
 */
#include "factory/scene/FacSceneCatalogue.h"

#include <plist/plist.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonValue>

#include "download/face/RpkDownloadUtil.h"
#include "download/store/EncodedDownloadImage.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/ProjectUtil.h"
#include "shell/storage/SandboxPaths.h"

namespace {

// Limits how much of "SceneRect.plist" is read. A longer file is refused before it is opened, and
// the read is capped as well.
constexpr qint64 kMaximumPlistBytes = 256 * 1024;

const QLatin1String kRectFile{"rect.json"};
const QLatin1String kSceneFile{"scene.png"};

// Only real and unsigned-integer nodes count as numbers. A string or boolean gives nullopt, which
// makes the whole four-value entry fail.
std::optional<double> plistNumber(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return double(static_cast<int64_t>(value));
        }
        default:
            return std::nullopt;
    }
}

// Accepts a JSON number or a numeric string. For example, " 12.5 " reads 12.5, while a missing
// member, an unparsable string or any other type reads 0.
double jsonNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isDouble()) {
        return value.toDouble();
    }
    return value.isString() ? value.toString().trimmed().toDouble() : 0.0;
}

}  // namespace

// Any type other than 0 or 1, such as 2 or -1, falls to holiday; getResType below maps the same
// way.
QString FacSceneCatalogue::categoryName(int sceneType) {
    switch (sceneType) {
        case 0:
            return QStringLiteral("card");
        case 1:
            return QStringLiteral("classic");
        default:
            return QStringLiteral("holiday");
    }
}

QString FacSceneCatalogue::getResType(int sceneType) {
    switch (sceneType) {
        case 0:
            return QStringLiteral("CARDSCENE");
        case 1:
            return QStringLiteral("CLASSICSCENE");
        default:
            return QStringLiteral("HOLIDAYSCENE");
    }
}

// For example, type 1 with number 1 gives "Scene/classic/598/classic_scene1.png", resolved inside
// the package.
QString FacSceneCatalogue::builtInScenePath(int sceneType, int number) {
    const QString category = categoryName(sceneType);
    return ProjectUtil::pathForBundle(
        QStringLiteral("Scene/%1/598/%1_scene%2.png").arg(category).arg(number));
}

std::optional<QRectF> FacSceneCatalogue::getLocalSceneRectByType(const QString& category,
                                                                 int index) {
    QFile file(ProjectUtil::pathForBundle(QStringLiteral("SceneRect.plist")));
    // The size is checked before opening. A missing file fails at open.
    if (file.size() > kMaximumPlistBytes || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaximumPlistBytes);
    plist_t root = nullptr;
    // Unparsable bytes leave root null, so nothing is returned and there is nothing to free.
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (root == nullptr) {
        return std::nullopt;
    }
    std::optional<QRectF> rect;
    plist_t list = plist_get_node_type(root) == PLIST_DICT
                       ? plist_dict_get_item(root, category.toUtf8().constData())
                       : nullptr;
    // The index is bounds-checked against the array before the item is fetched, so a negative or
    // too-large index gives nothing.
    plist_t entry = list != nullptr && plist_get_node_type(list) == PLIST_ARRAY && index >= 0 &&
                            uint32_t(index) < plist_array_get_size(list)
                        ? plist_array_get_item(list, uint32_t(index))
                        : nullptr;
    // The entry must be an array of exactly four numbers: x, y, width, height. For example, [10,
    // 20, 300, 200] becomes QRectF(10, 20, 300, 200), and a single non-number leaves rect empty.
    if (entry != nullptr && plist_get_node_type(entry) == PLIST_ARRAY &&
        plist_array_get_size(entry) == 4) {
        double values[4] = {};
        bool numbers = true;
        for (uint32_t i = 0; i < 4; ++i) {
            const std::optional<double> value = plistNumber(plist_array_get_item(entry, i));
            numbers = numbers && value.has_value();
            values[i] = value.value_or(0);
        }
        if (numbers) {
            rect = QRectF(values[0], values[1], values[2], values[3]);
        }
    }
    // Runs on every path after a successful parse, once the values have been copied out of the
    // tree.
    plist_free(root);
    return rect;
}

std::optional<QJsonObject> FacSceneCatalogue::getRectJsonDic(const QString& folder) {
    // The Documents data folder is tried first, and the Caches folder only when no file is there.
    QString path =
        ProjectUtil::fullPathWithPathAndName(RpkDownloadUtil::dataFilePath(folder), kRectFile);
    if (!QFileInfo(path).isFile()) {
        path = ProjectUtil::fullPathWithPathAndName(RpkDownloadUtil::dataCacheFilePath(folder),
                                                    kRectFile);
    }
    QFile file(path);
    // The second check covers the cache path. A longer file is refused, and the read is capped in
    // any case.
    if (!QFileInfo(path).isFile() || file.size() > kMaximumRectJsonBytes ||
        !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonDocument json = QJsonDocument::fromJson(file.read(kMaximumRectJsonBytes));
    if (!json.isObject()) {
        return std::nullopt;
    }
    return json.object();
}

QRectF FacSceneCatalogue::getDownloadSceneRect(const QJsonObject& json) {
    // A missing "scene_rect" reads as an empty object, so all four values are 0. That empty window
    // is later rejected by checkScene.
    const QJsonObject rect = json.value(QLatin1String("scene_rect")).toObject();
    return {jsonNumber(rect, QStringLiteral("x")), jsonNumber(rect, QStringLiteral("y")),
            jsonNumber(rect, QStringLiteral("width")), jsonNumber(rect, QStringLiteral("height"))};
}

bool FacSceneCatalogue::checkScene(FacSceneImageDO& scene) {
    const QString path = scene.sceneImagePath();
    QSize size;
    if (SandboxPaths::isDownloadedFile(path)) {
        size = downloadedPictureSize(path).value_or(QSize());
    } else {
        QImageReader reader(path);
        size = reader.canRead() ? reader.size() : QSize();
    }
    QString problem;
    // The first problem found is the one logged. For example, a 5000 x 3000 picture is reported as
    // too large even if its window is empty, and a window (0, 0, 600, 801) on a 600 x 800 picture
    // lies outside.
    if (!size.isValid() || size.isEmpty()) {
        problem = QStringLiteral("its picture cannot be read");
    } else if (size.width() > kMaximumSide || size.height() > kMaximumSide) {
        problem =
            QStringLiteral("its picture is larger than %1 pixels on a side").arg(kMaximumSide);
    } else if (!(scene.defaultImageRect().width() > 0 && scene.defaultImageRect().height() > 0)) {
        problem = QStringLiteral("its window is empty");
    } else if (!QRectF(QPointF(0, 0), QSizeF(size)).contains(scene.defaultImageRect())) {
        problem = QStringLiteral("its window lies outside its picture");
    }
    if (!problem.isEmpty()) {
        platform::log(QStringLiteral("Scene left out (%1): %2").arg(problem, path));
        return false;
    }
    // The size is stored only when the scene passes.
    scene.setPixelSize(size);
    return true;
}

FacSceneCatalogue::SceneList FacSceneCatalogue::addDownloadedResources(int sceneType) {
    SceneList list;
    for (const auto& entry : RpkDownloadUtil::getResourceListByType(getResType(sceneType))) {
        const std::optional<QJsonObject> json = getRectJsonDic(entry->path());
        QString picture;
        if (json) {
            // A folder counts only when it holds both files. Documents is tried before Caches.
            for (const auto place :
                 {&RpkDownloadUtil::dataFilePath, &RpkDownloadUtil::dataCacheFilePath}) {
                const QString folder = place(entry->path());
                const QString scenePath = ProjectUtil::fullPathWithPathAndName(folder, kSceneFile);
                if (QFileInfo(scenePath).isFile() &&
                    QFileInfo(ProjectUtil::fullPathWithPathAndName(folder, kRectFile)).isFile()) {
                    picture = scenePath;
                    break;
                }
            }
        }
        // A pack with no readable JSON object, or with no folder holding both files, is dropped
        // from the resource index. A pack that merely fails checkScene is left out of the list but
        // stays installed.
        if (picture.isEmpty()) {
            RpkDownloadUtil::removeResourceByResId(entry->resId());
            continue;
        }
        auto scene = std::make_shared<FacSceneImageDO>();
        scene->setSceneImagePath(picture);
        // json is set here, because picture is only filled when json holds a value.
        scene->setDefaultImageRect(getDownloadSceneRect(*json));
        if (checkScene(*scene)) {
            list.append(scene);
        }
    }
    return list;
}

FacSceneCatalogue::SceneList FacSceneCatalogue::scenes(int sceneType) {
    SceneList list;
    // Only entry 0 of the plist list is used, which pairs with the default picture number 1.
    if (const std::optional<QRectF> window = getLocalSceneRectByType(categoryName(sceneType), 0)) {
        auto scene = std::make_shared<FacSceneImageDO>();
        scene->setSceneImagePath(builtInScenePath(sceneType));
        scene->setDefaultImageRect(*window);
        if (checkScene(*scene)) {
            list.append(scene);
        }
    } else {
        platform::log(QStringLiteral("Scene left out (no window in SceneRect.plist): %1")
                          .arg(categoryName(sceneType)));
    }
    // Downloaded scenes come after the built-in one, giving the page order.
    list.append(addDownloadedResources(sceneType));
    return list;
}
