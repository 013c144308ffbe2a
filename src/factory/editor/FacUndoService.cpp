/*
 * Keeps an edit's undo history as numbered triples of JPEG files in one folder. addStep encodes
 * the photo's three renditions into ".part" files and renames them over the next index only once
 * all three are written; undo and redo go through moveOneStep to loadImageAtIndex, which decodes
 * the triple on a worker while the main thread waits, then puts the images into the photo. A
 * generation counter, raised by addStep and clear, lets a load that overlaps them be thrown away,
 * and m_loading refuses a second load or an addStep during that wait. Every instance lists itself
 * in a process-wide registry so removeOrphanStepFiles can keep the indexes a live history still
 * owns.
 */
#include "factory/editor/FacUndoService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/NestedWait.h"
#include "platform/core/Worker.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/storage/PublicFileManager.h"

namespace {

// JPEG quality passed to encodeJpeg for all three renditions of every step.
constexpr float kStepQuality = 0.7F;
// A step's files are written under this suffix first and renamed only when all three were
// written, so a failed step never replaces a step that redo can still reach.
const QString kStagingSuffix = QStringLiteral(".part");

// Every history alive, so the start-up cleanup knows which step files are still in use.
std::vector<const FacUndoService*>& liveHistories() {
    // Raw pointers only: the constructor appends and the destructor erases, so the list never
    // holds a destroyed history.
    static std::vector<const FacUndoService*> histories;
    return histories;
}

// Used both by a hand-over history and by the orphan cleanup, which scans this folder whatever
// mode the process is in.
QString handOverFolder() {
    return CallFromUrlUtil::dataFilePath(CallFromUrlUtil::kUndoRedoFolder);
}

// Removes a step file (or a link in its place); a folder of the same name is left alone.
bool removeStepFile(const QString& path) {
    // QFileInfo::exists follows links and is false for a dangling one, so the isSymLink test keeps
    // a broken link from being taken as already gone.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    // Only a real folder is refused; a link that points at a folder still counts as a link and is
    // removed.
    if (info.isDir() && !info.isSymLink()) {
        platform::log(QStringLiteral("Error: \"%1\" is a folder, not an undo step").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

// Writes bytes to a new owner-only file (the step may come from a locked album).
bool writeStepFile(const QByteArray& data, const QString& path) {
    // An empty encode result is refused, so no zero-length file can become a step.
    if (data.isEmpty()) {
        platform::log(QStringLiteral("Error: nothing to write to \"%1\"").arg(path));
        return false;
    }
    QFile file(path);
    // The permissions passed to open apply only when the file is created, so setPermissions also
    // narrows a file that already existed and was truncated; a short write or failed flush closes
    // and deletes the partial file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(data) != data.size() || !file.flush()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    // close() flushes again, and a failure there shows only in error(), so it is checked after
    // closing.
    if (file.error() != QFileDevice::NoError) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        QFile::remove(path);
        return false;
    }
    return true;
}

// Replaces `target` by `source` in one step (QFile::rename refuses an existing target).
bool replaceFile(const QString& source, const QString& target) {
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) !=
        0) {
        platform::log(QStringLiteral("Error: cannot rename \"%1\" to \"%2\": %3")
                          .arg(source, target, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<FacUndoService> FacUndoService::create() {
    // The constructor is private, which std::make_shared cannot reach; wrapping here means every
    // instance is shared-owned, which shared_from_this in loadImageAtIndex needs.
    return std::shared_ptr<FacUndoService>(new FacUndoService());
}

FacUndoService::FacUndoService() {
    // Fixed for the history's whole life: an edit for another application and the user's own
    // edit must never read or delete each other's steps.
    m_handOver = CallFromUrlUtil::isCalledFromOtherApp();
    // The mode is read once at construction; m_folder never changes afterwards.
    if (m_handOver) {
        CallFromUrlUtil::createFolderIfNeeded(CallFromUrlUtil::kUndoRedoFolder);
        m_folder = handOverFolder();
    } else {
        m_folder = PublicFileManager::documentPath();
    }
    // Matched by the erase in the destructor.
    liveHistories().push_back(this);
}

FacUndoService::~FacUndoService() {
    std::erase(liveHistories(), this);
}

QString FacUndoService::docPathFromString(const QString& name) const {
    return m_folder + QLatin1Char('/') + name;
}

// Index 3 gives "<folder>/nameUndoModifyImage3.jpg", "…PreviewImage3.jpg" and "…IconImage3.jpg",
// in the same working, preview, icon order as the rendition array in addStep and the image array
// in loadImageAtIndex.
std::array<QString, 3> FacUndoService::stepFilePaths(int index) const {
    const QString number = QString::number(index);
    return {docPathFromString(kModifyFilePrefix + number + kFileExtension),
            docPathFromString(kPreviewFilePrefix + number + kFileExtension),
            docPathFromString(kIconFilePrefix + number + kFileExtension)};
}

QImage FacUndoService::getImageByPath(const QString& path) {
    return loadImageFromDocWithFullPath(path);
}

bool FacUndoService::addStep() {
    const std::shared_ptr<COImage> photo = m_image.lock();
    if (!photo) {
        platform::log(QStringLiteral("Error: the undo history has no photo"));
        return false;
    }
    // A step written during a load's nested wait could overwrite files the worker is still
    // reading.
    if (m_loading) {
        platform::log(QStringLiteral("Error: an undo step is still loading"));
        return false;
    }
    const std::array<QImage, 3> renditions{photo->modifyImage(), photo->previewImage(),
                                           photo->iconImage()};
    // With currentStep 2 and maxStep 5, the new step overwrites index 3; indexes 4 and 5 keep
    // their files but drop out of redo reach.
    const int index = m_currentStep + 1;
    const std::array<QString, 3> paths = stepFilePaths(index);
    std::array<QString, 3> staged;
    // mkpath also returns true when the folder already exists.
    bool written = QDir().mkpath(m_folder);
    if (!written) {
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(m_folder));
    }
    // Writing stops at the first failure; the staged paths not reached stay empty and are skipped
    // by the cleanup below.
    for (std::size_t i = 0; written && i < paths.size(); ++i) {
        if (renditions[i].isNull()) {
            platform::log(
                QStringLiteral("Error: the photo lacks a rendition for undo step %1").arg(index));
            written = false;
            break;
        }
        staged[i] = paths[i] + kStagingSuffix;
        written = writeStepFile(encodeJpeg(renditions[i], kStepQuality), staged[i]);
    }
    // Renames start only after all three staged files exist, so a write failure never touches the
    // files at this index.
    for (std::size_t i = 0; written && i < paths.size(); ++i) {
        if (!replaceFile(staged[i], paths[i])) {
            written = false;
            // Part of this index is new and part old: neither step may be loaded from it.
            for (const QString& path : paths) {
                (void)removeStepFile(path);
            }
            // The rare failed rename drops the redo steps rather than offer a broken one.
            if (index <= m_maxStep) {
                // A redo-reachable step at this index has just been deleted, and redo walks one
                // index at a time, so every step from here up is dropped from reach.
                m_maxStep = m_currentStep;
            }
        }
    }
    if (!written) {
        // Staged files already renamed no longer exist, and removeStepFile treats a missing file
        // as done.
        for (const QString& path : staged) {
            if (!path.isEmpty()) {
                (void)removeStepFile(path);
            }
        }
        platform::log(QStringLiteral("Error: undo step %1 could not be written").arg(index));
        return false;
    }
    // Marks the history as changed for any load that compares its generation.
    ++m_generation;
    m_currentStep = index;
    m_maxStep = m_currentStep;
    // maxFileIndex only grows here: after steps 0–5, an undo to 2 and a new step, currentStep and
    // maxStep are 3 but maxFileIndex stays 5, so clear and the cleanup still find files 4 and 5.
    m_maxFileIndex = std::max(m_maxFileIndex, m_maxStep);
    return true;
}

bool FacUndoService::undo() {
    return moveOneStep(Direction::Back);
}

bool FacUndoService::redo() {
    return moveOneStep(Direction::Forward);
}

bool FacUndoService::moveOneStep(Direction direction) {
    // canUndo needs currentStep > 0, so step 0, the photo as opened, is never undone past.
    const bool possible = direction == Direction::Back ? canUndo() : canRedo();
    if (!possible || m_image.expired()) {
        return false;
    }
    // currentStep moves only after the load succeeds, so a failed load leaves the position as it
    // was.
    const int target = m_currentStep + (direction == Direction::Back ? -1 : 1);
    if (!loadImageAtIndex(target)) {
        return false;
    }
    m_currentStep = target;
    return true;
}

bool FacUndoService::loadImageAtIndex(int index) {
    const std::shared_ptr<COImage> photo = m_image.lock();
    if (!photo) {
        platform::log(QStringLiteral("Error: the undo history has no photo"));
        return false;
    }
    if (m_loading) {
        platform::log(QStringLiteral("Error: an undo step is still loading"));
        return false;
    }
    // Checked against maxFileIndex, not maxStep, so a direct call can load an index beyond redo
    // reach whose files still exist.
    if (index < 0 || index > m_maxFileIndex) {
        platform::log(QStringLiteral("Error: no undo step %1").arg(index));
        return false;
    }
    // Shared between this frame and the worker through a shared_ptr, so a worker that outlives an
    // interrupted wait still writes into a live object.
    struct Loaded {
        std::array<QImage, 3> images;
        platform::NestedWait finished;
    };
    // The nested wait serves events: keep this history alive until the load is over.
    const std::shared_ptr<FacUndoService> keepAlive = shared_from_this();
    auto loaded = std::make_shared<Loaded>();
    const std::array<QString, 3> paths = stepFilePaths(index);
    // Snapshot compared after the wait: a clear() run by an event served during the nested loop
    // raises m_generation.
    const int generation = m_generation;
    m_loading = true;
    // The worker captures only the shared result and the paths, not this; getImageByPath is
    // static.
    platform::Worker::start(nullptr, [loaded, paths](platform::WorkerToken&) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            loaded->images[i] = getImageByPath(paths[i]);
        }
        loaded->finished.finish();
    });
    // Runs a nested event loop until finish() or an interruption; m_loading is reset either way
    // before the checks below.
    loaded->finished.wait();
    m_loading = false;
    if (!loaded->finished.isFinished()) {
        platform::log(QStringLiteral("Error: loading undo step %1 was interrupted").arg(index));
        return false;
    }
    if (generation != m_generation) {
        platform::log(
            QStringLiteral("Error: the undo history changed while step %1 loaded").arg(index));
        return false;
    }
    // All three images must decode before the photo is touched, so a failed load never leaves the
    // photo with a mixed triple.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (loaded->images[i].isNull()) {
            platform::log(QStringLiteral("Error: cannot read undo step file \"%1\"").arg(paths[i]));
            return false;
        }
    }
    // In this order: the working rendition remakes the others, which the step's own replace.
    photo->setModifyImage(loaded->images[0]);
    photo->setPreviewImage(loaded->images[1]);
    photo->setIconImage(loaded->images[2]);
    return true;
}

QString FacUndoService::getCurrentImagePath() const {
    // currentStep 2 gives the path of nameUndoModifyImage2.jpg.
    return m_currentStep < 0 ? QString() : stepFilePaths(m_currentStep)[0];
}

QImage FacUndoService::getFirstImage() const {
    // Decodes synchronously on the calling thread, unlike undo and redo.
    return m_maxStep < 0 ? QImage() : getImageByPath(stepFilePaths(0)[0]);
}

void FacUndoService::clear() {
    // Goes up to maxFileIndex, so the files of dropped redo steps go too; failed removals are
    // ignored and the counters reset regardless.
    for (int index = 0; index <= m_maxFileIndex; ++index) {
        for (const QString& path : stepFilePaths(index)) {
            (void)removeStepFile(path);
        }
    }
    ++m_generation;
    m_maxFileIndex = -1;
    m_currentStep = -1;
    m_maxStep = -1;
}

int FacUndoService::removeOrphanStepFiles() {
    // Only the three prefixes, a decimal index, ".jpg" and an optional ".part" match; other files
    // in these folders are never touched.
    static const QRegularExpression stepName(
        QStringLiteral("^nameUndo(?:Modify|Preview|Icon)Image(\\d+)\\.jpg(\\.part)?$"));
    int removed = 0;
    // Both folders are scanned whichever mode this process runs in, so steps left by the other
    // mode are cleaned as well.
    for (const QString& folder : {PublicFileManager::documentPath(), handOverFolder()}) {
        const QDir dir(folder);
        if (!dir.exists()) {
            continue;
        }
        // Stays -1 when no live history uses this folder, so every step file there is deleted.
        int ownedUpTo = -1;
        for (const FacUndoService* history : liveHistories()) {
            if (history->m_folder == folder) {
                ownedUpTo = std::max(ownedUpTo, history->m_maxFileIndex);
            }
        }
        // QDir::System also lists broken symbolic links, so a dangling link with a step name is
        // cleaned up too.
        const QStringList names =
            dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            // The expression is compiled at its first match, which a start without step files
            // then never pays for.
            if (!name.startsWith(QLatin1String("nameUndo"))) {
                continue;
            }
            const QRegularExpressionMatch match = stepName.match(name);
            if (!match.hasMatch()) {
                continue;
            }
            bool isNumber = false;
            // toInt fails on a digit run too large for int; such a name is treated as unowned and
            // deleted.
            const int index = match.captured(1).toInt(&isNumber);
            const bool staged = match.hasCaptured(2);
            // A file survives only when it is complete (no ".part") and its index lies within a
            // live history's files.
            if (isNumber && !staged && index <= ownedUpTo) {
                continue;
            }
            // Only successful removals are logged and counted.
            if (removeStepFile(dir.filePath(name))) {
                platform::log(QStringLiteral("Repair: removed undo step file %1: %2")
                                  .arg(dir.filePath(name),
                                       staged ? QStringLiteral("a step whose writing was cut off")
                                              : QStringLiteral("no edit owns it")));
                ++removed;
            }
        }
    }
    return removed;
}
