/*
 * Turns manifest items into picture files. A table maps each kind to a painter, plan lists the
 * files an item yields, check vets the whole list, and render plus write draw and save one file.
 * generate calls check first and stops before any write if check reports anything. Otherwise it
 * renders each output at scale 1 and 2 and saves it, with the 2x file under an "@2x" name.
 * filesWritten_ counts successful saves and is never reset.
 */
#include "ArtGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

#include "AlbumFramePainter.h"
#include "BadgePainter.h"
#include "BarPainter.h"
#include "ButtonPainter.h"
#include "ChatPainter.h"
#include "ColourStripPainter.h"
#include "DeviceLinkPainter.h"
#include "ElementPainter.h"
#include "FramePainter.h"
#include "IconPainter.h"
#include "LinePainter.h"
#include "MaskPainter.h"
#include "PanelPainter.h"
#include "PhotoFramePainter.h"
#include "PicturePainter.h"
#include "ShadowPainter.h"
#include "TexturePainter.h"
#include "TrackPainter.h"
#include "WordmarkPainter.h"

namespace {

// Builds a new table with one painter instance per kind; std::map keeps the keys sorted, so
// kinds() lists them alphabetically.
std::map<QString, std::unique_ptr<ArtPainter>> makePainters() {
    std::map<QString, std::unique_ptr<ArtPainter>> painters;
    painters[QStringLiteral("albumframe")] = std::make_unique<AlbumFramePainter>();
    painters[QStringLiteral("badge")] = std::make_unique<BadgePainter>();
    painters[QStringLiteral("bar")] = std::make_unique<BarPainter>();
    painters[QStringLiteral("button")] = std::make_unique<ButtonPainter>();
    painters[QStringLiteral("chat")] = std::make_unique<ChatPainter>();
    painters[QStringLiteral("colour")] = std::make_unique<ColourStripPainter>();
    painters[QStringLiteral("devicelink")] = std::make_unique<DeviceLinkPainter>();
    painters[QStringLiteral("element")] = std::make_unique<ElementPainter>();
    painters[QStringLiteral("frame")] = std::make_unique<FramePainter>();
    painters[QStringLiteral("icon")] = std::make_unique<IconPainter>();
    painters[QStringLiteral("line")] = std::make_unique<LinePainter>();
    painters[QStringLiteral("mask")] = std::make_unique<MaskPainter>();
    painters[QStringLiteral("panel")] = std::make_unique<PanelPainter>();
    painters[QStringLiteral("photoframe")] = std::make_unique<PhotoFramePainter>();
    painters[QStringLiteral("picture")] = std::make_unique<PicturePainter>();
    painters[QStringLiteral("shadow")] = std::make_unique<ShadowPainter>();
    painters[QStringLiteral("texture")] = std::make_unique<TexturePainter>();
    painters[QStringLiteral("track")] = std::make_unique<TrackPainter>();
    painters[QStringLiteral("wordmark")] = std::make_unique<WordmarkPainter>();
    return painters;
}

QString at2x(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QString where(const ArtItem& item) {
    return QStringLiteral("%1:%2: %3").arg(item.source).arg(item.line).arg(item.name);
}

}  // namespace

ArtGenerator::ArtGenerator(const QString& packageDir)
    : packageDir_(packageDir), painters_(makePainters()) {}

ArtGenerator::~ArtGenerator() = default;

// Reads the keys of a throwaway table, so it needs no generator object.
QStringList ArtGenerator::kinds() {
    QStringList all;
    for (const auto& entry : makePainters()) {
        all.append(entry.first);
    }
    return all;
}

// Null for a kind with no painter; check reports that and render returns a blank image.
const ArtPainter* ArtGenerator::painterFor(const QString& kind) const {
    const auto it = painters_.find(kind);
    return it == painters_.end() ? nullptr : it->second.get();
}

// The first output is the item's own file, drawn pressed when highlighted=yes. A pressed twin with
// "1" after the base name is added only when four things hold: the painter supports twins, the
// item is not highlighted, its base name ends in "_btn", and twin is not "no". So "play_btn.png"
// in "common" yields "common/play_btn.png" (Normal) and "common/play_btn1.png" (Pressed). A name
// not ending in ".jpg" gets ".png".
QList<ArtGenerator::Output> ArtGenerator::plan(const ArtItem& item) const {
    const QString ext = item.isJpeg() ? QStringLiteral(".jpg") : QStringLiteral(".png");
    const QString base = item.folder + QLatin1Char('/') + item.baseName();
    const ArtState own =
        item.flag(QStringLiteral("highlighted")) ? ArtState::Pressed : ArtState::Normal;
    QList<Output> outputs{{base + ext, own}};
    const ArtPainter* painter = painterFor(item.kind);
    if (painter && painter->hasPressedTwin() && own == ArtState::Normal &&
        item.baseName().endsWith(QLatin1String("_btn")) &&
        item.option(QStringLiteral("twin")) != QLatin1String("no")) {
        outputs.append({base + QStringLiteral("1") + ext, ArtState::Pressed});
    }
    return outputs;
}

QStringList ArtGenerator::outputsOf(const ArtItem& item) const {
    QStringList paths;
    for (const Output& o : plan(item)) {
        paths.append(o.path);
    }
    return paths;
}

// Collects every problem rather than stopping at the first. Paths are compared without their last
// extension, so "a.png" and "a.jpg" in one folder clash, as does an item named "play_btn1" beside
// the twin of "play_btn". Each later line is reported with the line that claimed the name first.
QStringList ArtGenerator::check(const QList<ArtItem>& items) const {
    QStringList errors;
    QHash<QString, int> claimed;  // output path -> manifest line
    for (const ArtItem& item : items) {
        const ArtPainter* painter = painterFor(item.kind);
        if (!painter) {
            errors.append(QStringLiteral("%1: unknown kind \"%2\" (known: %3)")
                              .arg(where(item), item.kind, kinds().join(QLatin1String(", "))));
            // The remaining checks need the painter, so an unknown kind skips the option and clash
            // checks.
            continue;
        }
        // The generator's own options, valid for every kind.
        ArtItem own = item;
        // highlighted and twin are removed from a copy so the painter, which does not declare
        // them, does not reject them. take gives a null string for an absent key, so only a
        // present value other than yes or no is an error, including an empty one from "twin=".
        for (const QString& key : {QStringLiteral("highlighted"), QStringLiteral("twin")}) {
            const QString value = own.options.take(key);
            if (!value.isNull() && value != QLatin1String("yes") && value != QLatin1String("no")) {
                errors.append(
                    QStringLiteral("%1: %2=%3: expected yes or no").arg(where(item), key, value));
            }
        }
        if (const QString problem = painter->check(own); !problem.isEmpty()) {
            errors.append(QStringLiteral("%1: %2").arg(where(item), problem));
        }
        for (const QString& path : outputsOf(item)) {
            const QString key =
                QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName();
            if (claimed.contains(key)) {
                errors.append(QStringLiteral("%1: %2 is already drawn by line %3")
                                  .arg(where(item), path)
                                  .arg(claimed.value(key)));
            } else {
                claimed.insert(key, item.line);
            }
        }
    }
    return errors;
}

// Pixel size is points times scale, rounded half away from zero: 10.5x20 points at scale 1 give
// 11x20 pixels.
QImage ArtGenerator::render(const ArtItem& item, ArtState state, qreal scale) const {
    const QSize pixels(static_cast<int>(std::lround(item.size.width() * scale)),
                       static_cast<int>(std::lround(item.size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const ArtPainter* painter = painterFor(item.kind);
    if (!painter) {
        return image;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales by pixels over points on each axis rather than by scale, so the painter's points span
    // the rounded canvas exactly: 11 pixels over 10.5 points is about 1.048.
    p.scale(pixels.width() / item.size.width(), pixels.height() / item.size.height());
    painter->paint(p, item, state);
    return image;
}

// path is relative to packageDir_; errors must not be null, since every failure appends to it.
bool ArtGenerator::write(const QImage& image, const QString& path, bool jpeg, QStringList* errors) {
    const QString full = QDir(packageDir_).filePath(path);
    if (!QDir().mkpath(QFileInfo(full).path())) {
        errors->append(QStringLiteral("%1: cannot make its folder").arg(full));
        return false;
    }
    // Written whole or not at all: a failed build leaves the earlier picture in place.
    QSaveFile file(full);
    if (!file.open(QIODevice::WriteOnly)) {
        errors->append(QStringLiteral("%1: %2").arg(full, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, jpeg ? "jpg" : "png");
    if (jpeg) {
        writer.setQuality(92);
    }
    // JPEG has no alpha channel, so the premultiplied canvas is converted to an opaque format
    // first.
    const QImage out = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
    // commit runs only after a successful write; an uncommitted QSaveFile is discarded and the
    // existing file stays.
    if (!writer.write(out) || !file.commit()) {
        errors->append(QStringLiteral("%1: %2").arg(full, writer.errorString()));
        return false;
    }
    ++filesWritten_;
    return true;
}

bool ArtGenerator::generate(const QList<ArtItem>& items, QStringList* errors) {
    const QStringList problems = check(items);
    if (!problems.isEmpty()) {
        errors->append(problems);
        return false;
    }
    bool ok = true;
    for (const ArtItem& item : items) {
        for (const Output& output : plan(item)) {
            for (const qreal scale : {1.0, 2.0}) {
                const QImage image = render(item, output.state, scale);
                const QString path = scale > 1 ? at2x(output.path) : output.path;
                // write comes before && so one failed file does not skip the rest; ok stays false
                // once any write fails.
                ok = write(image, path, item.isJpeg(), errors) && ok;
            }
        }
    }
    return ok;
}
