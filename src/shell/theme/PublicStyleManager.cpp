#include "shell/theme/PublicStyleManager.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImageLoader.h"

using platform::log;

namespace {

const QString kStyleKey = QStringLiteral("STYLE_TYPE_KEY");
const QString kDefaultStyle = QStringLiteral("Wood");
const QString kDefaultColor = QStringLiteral("al_sl_ys1_bg");
const QString kColorsFolder = QStringLiteral("colors");
const QString kPng = QStringLiteral("png");
// Enough for every picture of several screens, @2x backgrounds included (cost unit: KiB).
constexpr qsizetype kImageCacheKiB = 64 * 1024;

// Theme and colour names become one folder or file name.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// Art names may name group folders ("Home/JigSaw/new") but stay below the folder they join.
bool isConfinedName(const QString& name) {
    return !name.isEmpty() && !QDir::isAbsolutePath(name) &&
           !name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The extension of the last path component, "" when it has none.
QString extensionOf(const QString& path) {
    const QString last = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1);
}

QString withExtension(const QString& name, const QString& type) {
    if (!extensionOf(name).isEmpty() || type.isEmpty()) {
        return name;
    }
    return name + QLatin1Char('.') + type;
}

}  // namespace

// A prefetched picture: read once, by the pool's thread or by the main thread, whichever claims
// it first.
struct PublicStyleManager::PendingImage {
    explicit PendingImage(QString file) : path(std::move(file)), read(promise.get_future()) {}

    // The picture, or nothing when another thread claimed the read first.
    std::optional<QImage> claimAndRead() {
        if (claimed.exchange(true)) {
            return std::nullopt;
        }
        QImage image = platform::loadImage(path);
        promise.set_value(image);
        return image;
    }

    const QString path;
    std::atomic<bool> claimed = false;
    std::promise<QImage> promise;
    std::shared_future<QImage> read;
};

PublicStyleManager& PublicStyleManager::sharedPublicStyleManager() {
    static PublicStyleManager instance;
    return instance;
}

PublicStyleManager::PublicStyleManager() : m_images(kImageCacheKiB) {}

QString PublicStyleManager::currentStyle() const {
    const QVariant stored = platform::UserDefaults::standard().objectForKey(kStyleKey);
    return stored.isValid() ? stored.toString() : kDefaultStyle;
}

void PublicStyleManager::setCurrentStyle(const QString& style) {
    if (style.isEmpty()) {
        return;
    }
    if (!isPlainName(style)) {
        log(QStringLiteral("Error: refused theme name \"%1\"").arg(style));
        return;
    }
    platform::UserDefaults::standard().setStringForKey(style, kStyleKey);
}

QString PublicStyleManager::styleFolderPath() const {
    return platform::Bundle::main().resourcePath() + QStringLiteral("/styles");
}

QString PublicStyleManager::commonFolderPath() const {
    return platform::Bundle::main().resourcePath() + QStringLiteral("/common");
}

std::optional<QString> PublicStyleManager::currentStyleFolderPath() const {
    const QString style = currentStyle();
    if (!isPlainName(style)) {
        log(QStringLiteral("Error: refused theme name \"%1\"").arg(style));
        return std::nullopt;
    }
    return styleFolderPath() + QLatin1Char('/') + style;
}

QImage PublicStyleManager::getStyledImage(const QString& name) {
    return styledImage(name, kPng);
}

QImage PublicStyleManager::getStyledImageWithTypeWithType(const QString& name,
                                                          const QString& type) {
    return styledImage(name, type);
}

QImage PublicStyleManager::styledImage(const QString& name, const QString& defaultType) {
    const QString relative = withExtension(name, defaultType);
    if (!isConfinedName(relative)) {
        log(QStringLiteral("Error: refused art name \"%1\"").arg(relative));
        return {};
    }
    const std::optional<QString> folder = currentStyleFolderPath();
    return folder ? cachedImage(*folder + QLatin1Char('/') + relative) : QImage();
}

QImage PublicStyleManager::getStyledFolderTitleImage(const QString& colorName) {
    // Blanks only decide whether a name was given; a given name is used untrimmed.
    const QString color = colorName.trimmed().isEmpty() ? kDefaultColor : colorName;
    if (!isPlainName(color)) {
        log(QStringLiteral("Error: refused colour name \"%1\"").arg(color));
        return {};
    }
    const std::optional<QString> folder = currentStyleFolderPath();
    if (!folder) {
        return {};
    }
    return cachedImage(*folder + QLatin1Char('/') + kColorsFolder + QLatin1Char('/') + color +
                       QLatin1Char('.') + kPng);
}

QStringList PublicStyleManager::getColorsImagePathArray() const {
    QStringList paths;
    const std::optional<QString> style = currentStyleFolderPath();
    if (!style) {
        return paths;
    }
    const QString folder = *style + QLatin1Char('/') + kColorsFolder;
    const QDir dir(folder);
    if (!dir.exists()) {
        return paths;
    }
    // Unsorted keeps the order the file system lists the folder in.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (extensionOf(entry).toLower() == kPng && !entry.contains(QLatin1String("@2x"))) {
            paths.append(folder + QLatin1Char('/') + entry);
        }
    }
    return paths;
}

QImage PublicStyleManager::getCommonImage(const QString& name) {
    const QString relative = withExtension(name, kPng);
    if (!isConfinedName(relative)) {
        log(QStringLiteral("Error: refused art name \"%1\"").arg(relative));
        return {};
    }
    return cachedImage(commonFolderPath() + QLatin1Char('/') + relative);
}

std::optional<QStringList> PublicStyleManager::styleArray() {
    const QString folder = styleFolderPath();
    // Kept per package folder: only tests move the package while the process runs.
    if (m_styleArray && m_styleArrayFolder == folder) {
        return m_styleArray;
    }
    const QDir dir(folder);
    if (!dir.exists()) {
        log(QStringLiteral("Error: styles folder not existed!"));
        return std::nullopt;
    }
    m_styleArrayFolder = folder;
    m_styleArray = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    return m_styleArray;
}

void PublicStyleManager::prefetchStyledImages(const QStringList& names, const QString& type) {
    const std::optional<QString> folder = currentStyleFolderPath();
    if (!folder) {
        return;
    }
    std::vector<std::shared_ptr<PendingImage>> batch;
    for (const QString& name : names) {
        const QString relative = withExtension(name, type);
        if (!isConfinedName(relative)) {
            continue;  // its lookup logs the refusal
        }
        const QString path = *folder + QLatin1Char('/') + relative;
        if (m_images.contains(path) || m_pending.contains(path)) {
            continue;
        }
        auto pending = std::make_shared<PendingImage>(path);
        m_pending.insert(path, pending);
        batch.push_back(std::move(pending));
    }
    if (batch.empty()) {
        return;
    }
    // The pool starts a thread for each read while it has fewer than the processors, and each
    // start costs the starting thread about half a millisecond here: the caller hands the batch
    // to one pool thread, which queues the other reads (and starts those threads) itself.
    QThreadPool::globalInstance()->start([batch = std::move(batch)] {
        for (std::size_t index = 1; index < batch.size(); ++index) {
            QThreadPool::globalInstance()->start(
                [pending = batch.at(index)] { pending->claimAndRead(); });
        }
        batch.front()->claimAndRead();
    });
}

QImage PublicStyleManager::cachedImage(const QString& path) {
    if (const QImage* cached = m_images.object(path)) {
        return *cached;
    }
    QImage image;
    if (const std::shared_ptr<PendingImage> pending = m_pending.take(path)) {
        std::optional<QImage> read = pending->claimAndRead();
        image = read ? std::move(*read) : pending->read.get();
    } else {
        image = platform::loadImage(path);
    }
    if (!image.isNull()) {
        // Missing art is not kept, so a picture that appears later is found.
        const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        m_images.insert(path, new QImage(image), cost);
    }
    return image;
}
