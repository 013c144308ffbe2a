/*
 * Installs one downloaded resource. start checks the id and type, makes a hidden staging folder
 * inside the type's downloads folder and, on a worker, either unpacks the zip body there and lists
 * its picture files or writes the single picture; unpacked then runs RpkPackCheck over those
 * files. keep stores the body (and for a pack the unpacked folder) with its
 * DownloadedPictureRecord and records the item in the index. finish emits finished once, and
 * cancel or destruction stops the worker and the check. A process-wide set of staging paths in use
 * lets isStagingLeftover tell abandoned staging folders from live ones.
 */
#include "download/install/RpkResourceInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <mutex>

#include "download/face/RpkDownloadUtil.h"
#include "download/install/RpkPackCheck.h"
#include "download/install/RpkZipExtractor.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Worker.h"
#include "shell/image/DownloadedPictureRecord.h"

namespace {

// Logs the reason and answers it as a failed result.
RpkResourceInstaller::Result failed(const QString& why) {
    platform::log(QStringLiteral("Error: %1").arg(why));
    return {false, why};
}

// Puts the unpacked folder in place of `target` (an earlier copy goes).
bool replaceFolder(const QString& unpacked, const QString& target) {
    const QFileInfo existing(target);
    // A link or a file at the target is removed itself, not what a link points to; a folder goes
    // with its content. The staging lies in the same type folder, so the rename stays within one
    // folder.
    if (existing.isSymLink() || existing.isFile()) {
        if (!QFile::remove(target)) {
            return false;
        }
    } else if (existing.isDir() && !QDir(target).removeRecursively()) {
        return false;
    }
    return QDir().rename(unpacked, target);
}

bool startsAsPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // peek leaves the read position at the start, so imageFormat still sees the first bytes.
    const QByteArray head = file.peek(8);
    if (head.startsWith("\x89PNG") || head.startsWith("\xFF\xD8")) {
        return true;
    }
    // The readers of a pack's pictures go by the first bytes, so a file that any image reader
    // of this machine (a plugin installed later included) takes for a picture is one, whatever
    // its name.
    return !QImageReader::imageFormat(&file).isEmpty();
}

// The files of an unpacked pack that could be read as a picture: a name that ends as any picture
// format's does, or first bytes an image reader knows.
QList<RpkPackCheck::File> pictureFiles(const QString& folder) {
    // Every format an image reader of this machine names, plus the usual names; suffixes are
    // compared lower-cased, so "A.PNG" counts.
    static const QList<QByteArray> kPictureSuffixes = [] {
        QList<QByteArray> suffixes = QImageReader::supportedImageFormats();
        suffixes << "png"
                 << "jpg"
                 << "jpeg";
        return suffixes;
    }();
    QList<RpkPackCheck::File> found;
    // Hidden and system files are listed too, so a dot-named picture is not missed.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
        if (kPictureSuffixes.contains(suffix) || startsAsPicture(path)) {
            // The name is relative to the unpacked folder, as in "frames/a.png".
            found.append({QDir(folder).relativeFilePath(path), path});
        }
    }
    return found;
}

// The hidden folders installs of this process unpack into now; any thread.
struct StagingInUse {
    // Guarded by its mutex because a Staging can end on the worker, when the worker drops the last
    // reference.
    std::mutex mutex;
    QSet<QString> paths;
};

StagingInUse& stagingInUse() {
    static StagingInUse inUse;
    return inUse;
}

}  // namespace

// The hidden folder the resource is unpacked (or its single picture written) into and checked in;
// removed with everything in it unless kept, once neither the installer nor its worker holds it.
struct RpkResourceInstaller::Staging {
    // The path enters the in-use set only when the temporary folder was made.
    explicit Staging(const QString& pattern) : folder(pattern) {
        if (folder.isValid()) {
            const std::lock_guard lock(stagingInUse().mutex);
            stagingInUse().paths.insert(folder.path());
        }
    }
    // The path leaves the set in the body, before the QTemporaryDir member removes the folder.
    ~Staging() {
        const std::lock_guard lock(stagingInUse().mutex);
        stagingInUse().paths.remove(folder.path());
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    QTemporaryDir folder;
    QString typeFolder;
    // Set by the worker, read on the main thread after it returned.
    QString error;
    QList<RpkPackCheck::File> pictures;
};

RpkResourceInstaller::RpkResourceInstaller(std::shared_ptr<DownloadItemDO> item, QByteArray body,
                                           QObject* parent)
    : QObject(parent), m_item(std::move(item)), m_body(std::move(body)) {}

RpkResourceInstaller::~RpkResourceInstaller() {
    cancel();
}

bool RpkResourceInstaller::isStagingLeftover(const QString& path) {
    // ".<id>.unpack-" and the six letters and digits of a temporary folder, in a type's folder.
    static const QRegularExpression staging(QStringLiteral("^\\.[^/]+\\.unpack-[A-Za-z0-9]{6}$"));
    // For example ".42.unpack-a1B2c3" matches; a link or anything but a folder never counts.
    const QFileInfo info(path);
    if (!staging.match(info.fileName()).hasMatch() || info.isSymLink() || !info.isDir()) {
        return false;
    }
    const QString downloads = QFileInfo(platform::Sandbox::cachesPath() + QLatin1Char('/') +
                                        RpkDownloadUtil::kDownloadsFolder)
                                  .canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The folder must resolve beneath Caches/downloads; an empty result means downloads is
    // missing, and then nothing counts.
    if (downloads.isEmpty() || !canonical.startsWith(downloads + QLatin1Char('/'))) {
        return false;
    }
    const std::lock_guard lock(stagingInUse().mutex);
    // A folder that a running install of this process still uses is no leftover.
    return !stagingInUse().paths.contains(canonical);
}

QString RpkResourceInstaller::recordedPath(const DownloadItemDO& item) {
    // Resource 42 of type WIG gives "/downloads/WIG/42" for a pack and "/downloads/WIG/42.png" for
    // a picture.
    const QString name =
        item.isZipPack() ? item.resId() : QStringLiteral("%1.png").arg(item.resId());
    return QStringLiteral("/downloads/%1/%2").arg(item.restype(), name);
}

void RpkResourceInstaller::start() {
    const DownloadItemDO& item = *m_item;
    // Both texts become path components, so each must be a safe name before any folder is made.
    if (!RpkInputCheck::isSafeName(item.resId()) || !RpkInputCheck::isSafeName(item.restype())) {
        finish(failed(QStringLiteral("refused resource id or type %1 / %2")
                          .arg(item.resId().left(80), item.restype().left(80))));
        return;
    }
    const std::optional<QString> typeFolder =
        RpkDownloadUtil::confinedDownloadsFolder(item.restype());
    if (!typeFolder) {
        finish(failed(QStringLiteral("cannot store %1").arg(item.resId())));
        return;
    }
    // Hidden (ids never start with a dot).
    m_staging = std::make_shared<Staging>(*typeFolder +
                                          QStringLiteral("/.%1.unpack-XXXXXX").arg(item.resId()));
    // Kept so keep stores its files beside the staging folder, in the same type folder.
    m_staging->typeFolder = *typeFolder;
    if (!m_staging->folder.isValid()) {
        finish(failed(QStringLiteral("cannot make a folder to unpack %1").arg(item.resId())));
        return;
    }
    const bool zip = item.isZipPack();
    // The job holds its own reference to the staging, so after a cancel the folder stays until the
    // job returns; the second function calls unpacked.
    m_unpacking = platform::Worker::start(
        this,
        [staging = m_staging, body = m_body, zip](platform::WorkerToken&) mutable {
            const auto prepare = [&] {
                const QString folder = staging->folder.path();
                if (zip) {
                    const RpkZipExtractor::Result result =
                        RpkZipExtractor::unpackData(body, folder);
                    // On a failed unpack the error is left for unpacked and no pictures are
                    // listed.
                    if (!result.ok) {
                        staging->error = result.error;
                        return;
                    }
                    staging->pictures = pictureFiles(folder);
                    return;
                }
                // A single resource is a picture whatever it is named; checked as a file too.
                const QString path = folder + QStringLiteral("/picture");
                QFile file(path);
                // The body is written under a fixed name, owner-only; flush pushes the bytes to
                // the file, which closes when the QFile goes.
                if (!file.open(QIODevice::WriteOnly) ||
                    !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                    file.write(body) != body.size() || !file.flush()) {
                    staging->error = file.errorString();
                    return;
                }
                // The empty name is the key under which keep later reads the checked size.
                staging->pictures = {{QString(), path}};
            };
            prepare();
            // From here on the folder is the installer's alone: it goes when the install ends.
            staging.reset();
        },
        [this] { unpacked(); });
}

void RpkResourceInstaller::unpacked() {
    // Nothing happens after cancel or finish, which set m_over and drop the staging.
    if (m_over || !m_staging) {
        return;
    }
    if (!m_staging->error.isEmpty()) {
        finish(
            failed(QStringLiteral("cannot unpack %1: %2").arg(m_item->resId(), m_staging->error)));
        return;
    }
    // The check is a child of the installer, and cancel deletes it if it is still running.
    m_check = new RpkPackCheck(m_staging->pictures, this);
    connect(m_check, &RpkPackCheck::progressed, this,
            [this](int done, int total) { emit progressed(float(done) / float(total)); });
    connect(m_check, &RpkPackCheck::finished, this, [this](const RpkPackCheck::Verdict& verdict) {
        // deleteLater, because the check is still emitting this signal.
        m_check->deleteLater();
        m_check = nullptr;
        if (!verdict.ok) {
            // Only a pack names the refused file inside it, as in "42.zip: frames/a.png is".
            const QString name = m_item->isZipPack()
                                     ? QStringLiteral("%1.zip: %2 is")
                                           .arg(m_item->resId(), verdict.refused.left(200))
                                     : QStringLiteral("%1.png: it is").arg(m_item->resId());
            finish(failed(
                QStringLiteral("refused %1 not a PNG or JPEG picture within bounds").arg(name)));
            return;
        }
        finish(keep(verdict.entries));
    });
    m_check->start();
}

RpkResourceInstaller::Result RpkResourceInstaller::keep(
    const DownloadedPictureRecord::Entries& checked) {
    DownloadItemDO& item = *m_item;
    const QString folder = QStringLiteral("/downloads/%1").arg(item.restype());
    const QString typeFolder = m_staging->typeFolder;
    // A single picture is stored from the downloaded bytes as <id>.png; its stamp is taken of that
    // stored file, while its size comes from the check of the staged copy.
    if (!item.isZipPack()) {
        const QString name = QStringLiteral("%1.png").arg(item.resId());
        const QString path = typeFolder + QLatin1Char('/') + name;
        std::optional<DownloadedPictureRecord::Entry> stored;
        if (RpkDownloadUtil::saveDataIntoFileAtPath(m_body, name, folder)) {
            stored = DownloadedPictureRecord::stamp(path);
        }
        if (stored) {
            stored->size = checked.value(QString()).size;
        }
        DownloadedPictureRecord::Entries record;
        if (stored) {
            record.insert(QString(), *stored);
        }
        if (!stored || !DownloadedPictureRecord::write(path, record)) {
            return failed(QStringLiteral("cannot store %1").arg(name));
        }
    } else {
        // A pack keeps its archive as <id>.zip beside the unpacked folder <id>, and its record is
        // written for the target before the folder moves in.
        const QString name = QStringLiteral("%1.zip").arg(item.resId());
        const QString archive = typeFolder + QLatin1Char('/') + name;
        const QString target = typeFolder + QLatin1Char('/') + item.resId();
        if (!RpkDownloadUtil::saveDataIntoFileAtPath(m_body, name, folder)) {
            return failed(QStringLiteral("cannot store %1").arg(name));
        }
        if (!DownloadedPictureRecord::write(target, checked)) {
            QFile::remove(archive);
            return failed(QStringLiteral("cannot store %1").arg(name));
        }
        // A failed move removes the archive and the record written just before it.
        if (!replaceFolder(m_staging->folder.path(), target)) {
            QFile::remove(archive);
            QFile::remove(DownloadedPictureRecord::recordPathOf(target));
            return failed(QStringLiteral("cannot put %1 in place").arg(item.resId()));
        }
        // The folder now lives at the target; auto-removal is turned off so ending the staging
        // does not act on it.
        m_staging->folder.setAutoRemove(false);
    }
    // The path is set before recording because the index entry is made from the item; on failure
    // it is cleared again.
    item.setPath(recordedPath(item));
    if (!RpkDownloadUtil::saveDownloadedItem(item)) {
        item.setPath(QString());
        return failed(QStringLiteral("cannot record %1 in the resource index").arg(item.resId()));
    }
    return {true, QString()};
}

void RpkResourceInstaller::finish(const Result& result) {
    // Only the first result is emitted; later calls, such as one from a late check, do nothing.
    if (m_over) {
        return;
    }
    m_over = true;
    // Dropping the staging removes its folder, unless keep moved it into place.
    m_staging.reset();
    emit finished(result);
}

void RpkResourceInstaller::cancel() {
    // m_over makes unpacked and finish ignore anything still on its way, so no finished follows a
    // cancel.
    m_over = true;
    if (m_unpacking) {
        m_unpacking->cancel();
    }
    // Deleting the check sets its cancel flag, so its decodes that have not begun skip their work.
    delete m_check;
    m_check = nullptr;
    m_staging.reset();
}
