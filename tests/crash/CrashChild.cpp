// The crash harness's child: starts the application's core on the data folder $PELMORA_HOME
// names and runs one step of one operation (see CrashOperations.h):
//
//   crash_child <operation> prepare   the state the operation starts from
//   crash_child <operation> run       the operation itself, between "begin" and "end" lines
//   crash_child <operation> check     starts again and checks what must hold after any kill
//
// Every step starts the core as a launch does (database opened, settings read, start-up repair),
// so "check" sees the folder as the next launch of the application would.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "album/store/AlbumDBService.h"
#include "album/store/AlbumService.h"
#include "app/StartUpRepair.h"
#include "crash/CrashOperations.h"
#include "factory/editor/FacUndoService.h"
#include "factory/editor/FactoryViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/CredentialStore.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MailMessage.h"
#include "platform/services/SavedPhotosAlbum.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "share/container/DocPhotoAlbumExporter.h"
#include "share/container/MailExporter.h"
#include "share/container/SysPhotoAlbumExporter.h"
#include "shell/image/COImage.h"
#include "shell/image/ImageFiles.h"
#include "shell/image/JpegExifUtil.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDBService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/storage/SqliteWrapper.h"

namespace {

using PhotoList = AlbumDBService::PhotoList;

// The colours a photo has before and after its edit; JPEG keeps flat colours within a few steps.
const QColor kBefore(40, 90, 200);
const QColor kAfter(210, 60, 30);
// The size of the flat pictures filed by the prepare steps, and the default size for flatPicture.
constexpr QSize kPhotoSize(1200, 900);
// The picked photo: 12 megapixels.
constexpr QSize kPickedSize(4000, 3000);
// The check accepts either password, because a kill may land before or after the change is stored.
const QString kOldPassword = QStringLiteral("1111");
const QString kNewPassword = QStringLiteral("2222");
// Like the passwords, the check accepts either photo size, the old one or the new one.
constexpr qint64 kOldPhotoSize = 800;
constexpr qint64 kNewPhotoSize = 1600;
// Number of albums the reorder operation makes. Keys 1 to 6 must read sort numbers 0 to 5 in one
// order or the other.
constexpr int kAlbumCount = 6;
// Photos filed into the album that DeleteAlbum removes; that many photo rows must remain whether
// or not the delete went through.
constexpr int kAlbumPhotoCount = 3;

// Number of broken rules in this step. main exits with 1 when it is not zero.
int g_violations = 0;
// What the launch of this step logged.
QStringList g_logLines;

// Prints the line with the harness's prefix and flushes at once, so the line is already out if the
// process dies right after.
void violation(const QString& text) {
    ++g_violations;
    std::printf("%s%s\n", crashtest::kViolationPrefix.data(), text.toUtf8().constData());
    std::fflush(stdout);
}

void expect(bool holds, const QString& text) {
    if (!holds) {
        violation(text);
    }
}

// Shortcut to the shared album database service that every query here goes through.
AlbumDBService& db() {
    return AlbumDBService::sharedAlbumDBService();
}

// The picked photo lies one level above the sandbox root, outside the data folder that the repair
// and checkLeftovers walk.
QString pickedPhotoPath() {
    return QDir(platform::Sandbox::root()).filePath(QStringLiteral("../picked.jpg"));
}

// Beside the data folder, where the checking step finds what a file held before the run.
QString keptCopyPath(const QString& name) {
    return QDir(platform::Sandbox::root()).filePath(QStringLiteral("../kept-") + name);
}

// An unreadable or missing file yields an empty array, so two missing files compare equal.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The core as a launch starts it: the database opened (and repaired when damaged), the settings
// row read, what interrupted writes left behind repaired.
void startCore() {
    // Each step runs in a new process, so the shared cache starts with fresh runtime-status and
    // factory objects before anything reads them.
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
    cache.setFactoryDO(std::make_shared<PubFactoryDO>());
    PubDBService dbService;
    const QList<std::shared_ptr<PubSettingDO>> settings = dbService.getSettingInfo();
    // A database with no settings row yet, as on the first prepare, gets a default settings object
    // so settings() never dereferences null.
    cache.setSettingDO(settings.isEmpty() ? std::make_shared<PubSettingDO>() : settings.first());
    // The repair runs after the database is opened and the settings are read, in the same order as
    // a launch, so check sees what the next launch would.
    StartUpRepair::run();
}

// Reads every photo row directly with SQL, in ascending pID order. Rows that
// setPhotoDbDataToObject cannot turn into an object are skipped rather than failing.
PhotoList allPhotos() {
    PhotoList photos;
    const std::optional<SqlRows> rows =
        db().executeQueryArguments(QStringLiteral("select * from pelmora_photo order by pID"), {});
    for (const QVariantMap& row : rows.value_or(SqlRows{})) {
        if (std::shared_ptr<AlbumPhotoDO> photo = AlbumDBService::setPhotoDbDataToObject(row)) {
            photos.append(std::move(photo));
        }
    }
    return photos;
}

// A linear search over all rows that returns nullptr when no row has the key. Run and check steps
// ask for key 1, the photo their prepare step filed.
std::shared_ptr<AlbumPhotoDO> photoWithKey(int key) {
    for (const std::shared_ptr<AlbumPhotoDO>& photo : allPhotos()) {
        if (photo->pID() == key) {
            return photo;
        }
    }
    return nullptr;
}

// On failure the album object is still returned, so prepare goes on and the violation is reported
// at the step's exit.
std::shared_ptr<AlbumFolderDO> newAlbum(const QString& title) {
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(title);
    if (!AlbumService().createAlbumOfCategory(album)) {
        violation(QStringLiteral("prepare: cannot create the album %1").arg(title));
    }
    return album;
}

QImage flatPicture(const QColor& colour, QSize size = kPhotoSize) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A photo of one colour filed into the album (the temporary photo without one).
std::shared_ptr<COImage> filePhoto(const std::shared_ptr<AlbumFolderDO>& album,
                                   const QColor& colour) {
    auto image = COImage::create();
    image->setOriginImage(flatPicture(colour));
    AlbumService albums;
    // A null album files the photo as temporary. filePrepare relies on this to start FileEdit from
    // a photo that is not yet in an album.
    const bool filed =
        album ? albums.importPhotoIntoAlbum(image, album) : albums.importTempPhoto(image);
    if (!filed) {
        violation(QStringLiteral("prepare: cannot file a photo"));
    }
    return image;
}

// The stored photo as the editor opens it: its record and working rendition.
std::shared_ptr<COImage> openPhoto(const std::shared_ptr<AlbumPhotoDO>& record) {
    // The image is bound to the stored record and its working rendition is loaded from disk. A
    // null record shows as photo 0 in the message.
    auto image = COImage::create();
    image->setPhoto(record);
    if (image->loadModifyImage().isNull()) {
        violation(QStringLiteral("run: cannot open photo %1").arg(record ? record->pID() : 0));
    }
    return image;
}

// An edit as a tool applies it: the working rendition replaced, preview and icon remade.
void paint(COImage& image, const QColor& colour) {
    image.setImageHaveChanged(true);
    // Only the colour changes: the new picture keeps the working rendition's current size.
    image.setModifyImage(flatPicture(colour, image.modifyImage().size()));
}

// A null image gives an invalid QColor, which closeTo always rejects.
QColor centreColour(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

bool closeTo(const QColor& a, const QColor& b) {
    // Each channel may differ by up to 14. For example, (40, 90, 200) against (52, 80, 210)
    // differs by 12, 10 and 10 and passes, while a difference of 15 in any channel fails.
    constexpr int kTolerance = 14;
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// --- Rules every operation keeps ---

void checkDatabase() {
    // A non-empty copy means this step's launch found the database damaged and replaced it, which
    // counts as a violation even though the new database then opens.
    expect(BaseMgrService::takeDamagedDatabaseCopy().isEmpty(),
           QStringLiteral("the database was found damaged and replaced"));
    const std::optional<SqlRows> rows = SqliteWrapper::getInstense().executeQueryArguments(
        QStringLiteral("PRAGMA integrity_check"), {});
    const QString answer = rows && !rows->isEmpty()
                               ? rows->first().value(QStringLiteral("integrity_check")).toString()
                               : QStringLiteral("(no answer)");
    expect(answer == QStringLiteral("ok"), QStringLiteral("integrity check: %1").arg(answer));
}

// Checks both directions: every row's three renditions decode, and every folder two levels under
// library/ belongs to some row.
void checkPhotoFiles(const PhotoList& photos) {
    QSet<QString> folders;
    for (const std::shared_ptr<AlbumPhotoDO>& photo : photos) {
        // Absolute paths make the row's folder comparable with the paths the directory walk below
        // returns.
        folders.insert(QFileInfo(photo->getPhotoFolder()).absoluteFilePath());
        for (const QString& path : {photo->getModifyImagePath(), photo->getPreviewImagePath(),
                                    photo->getIconImagePath()}) {
            expect(!loadImageFromDocWithFullPath(path).isNull(),
                   QStringLiteral("photo %1 lacks a readable %2")
                       .arg(photo->pID())
                       .arg(QFileInfo(path).fileName()));
        }
    }
    const QString library = platform::Sandbox::documentsPath() + QStringLiteral("/library");
    // The library is walked two levels deep: day folders first, then the photo folders inside
    // each.
    QDirIterator days(library, QDir::Dirs | QDir::NoDotAndDotDot);
    while (days.hasNext()) {
        QDirIterator folder(days.next(), QDir::Dirs | QDir::NoDotAndDotDot);
        while (folder.hasNext()) {
            const QString path = QFileInfo(folder.next()).absoluteFilePath();
            expect(folders.contains(path), QStringLiteral("photo folder %1 has no row")
                                               .arg(QDir(library).relativeFilePath(path)));
        }
    }
}

// Temporary files of interrupted writes, and undo steps that no history owns after a launch.
void checkLeftovers() {
    // Matches, for example, modify.jpg.Ab12Cd through its first branch. notes.txt.abcdef does not
    // match because txt is not one of the listed extensions, and frame.jpg.abcdefg has seven
    // characters. Names ending in .part, or starting with qt_temp. or nameUndo, also count.
    static const QRegularExpression temporary(QStringLiteral(
        "(\\.(jpg|json|ini|sqlite|eml)\\.[A-Za-z0-9]{6}$)|(\\.part$)|(^qt_temp\\.)|(^nameUndo)"));
    // Hidden and System are included so that dot-files and special entries are also caught,
    // anywhere under the sandbox root.
    QDirIterator entries(platform::Sandbox::root(), QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        expect(!temporary.match(QFileInfo(path).fileName()).hasMatch(),
               QStringLiteral("left behind: %1")
                   .arg(QDir(platform::Sandbox::root()).relativeFilePath(path)));
    }
}

void checkStores() {
    // Reading the lock state reads the credential store and the user defaults.
    const std::shared_ptr<PubSettingDO> settings =
        PubDataObjectCache::sharedPubDataObjectCache().settingDO();
    // The value is discarded: the call is made only so that the credential store and user defaults
    // are read and any damage is recorded.
    static_cast<void>(settings->hasPassProtect());
    expect(!platform::CredentialStore::takeDamageFound(),
           QStringLiteral("the credential store was found damaged"));
    QSettings ini(platform::Sandbox::preferencesPath() + QStringLiteral("/pelmora.ini"),
                  QSettings::IniFormat);
    // Listing the keys makes QSettings parse the file, so the status read next reflects any format
    // error.
    static_cast<void>(ini.allKeys());
    expect(ini.status() == QSettings::NoError, QStringLiteral("the user defaults cannot be read"));
}

// --- The operations ---

struct Operation {
    // main looks up this name, which is the first command-line argument; prepare, run and check
    // are the three steps it can invoke.
    std::string_view name;
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<void()> check;  // what this operation adds to the common rules
};

// A missing album counts as a violation and gives nullptr, which the AlbumService call receiving
// it then has to handle.
std::shared_ptr<AlbumFolderDO> album(int cid) {
    auto found = AlbumService().getAlbumByID(cid);
    if (!found) {
        violation(QStringLiteral("album %1 is missing").arg(cid));
    }
    return found;
}

// Only non-temporary photos of the album are counted, so a temporary photo with the same cid does
// not raise the count.
QList<int> photoKeysOfAlbum(int cid) {
    QList<int> keys;
    for (const std::shared_ptr<AlbumPhotoDO>& photo : allPhotos()) {
        if (photo->cid() == cid && !photo->isTemp()) {
            keys.append(photo->pID());
        }
    }
    return keys;
}

void importPrepare() {
    newAlbum(QStringLiteral("Imports"));
    // A full-size gradient rather than a flat colour, so the import has a large, varied file to
    // decode and scale.
    QImage picked(kPickedSize, QImage::Format_RGB32);
    QPainter painter(&picked);
    QLinearGradient gradient(0, 0, kPickedSize.width(), kPickedSize.height());
    gradient.setColorAt(0, kBefore);
    gradient.setColorAt(1, kAfter);
    painter.fillRect(picked.rect(), gradient);
    painter.end();
    if (!saveImageFileWithFullPath(picked, pickedPhotoPath())) {
        violation(QStringLiteral("prepare: cannot write the picked photo"));
    }
}

void importRun() {
    auto image = COImage::create();
    if (!image->setOriginImageWithFile(pickedPhotoPath()) ||
        !AlbumService().importPhotoIntoAlbum(image, album(1))) {
        violation(QStringLiteral("run: the import failed"));
    }
}

void importCheck() {
    const qsizetype count = photoKeysOfAlbum(1).size();
    // Zero photos if the kill came before the import, one after it; any count above one means the
    // import was applied twice.
    expect(count <= 1, QStringLiteral("the album holds %1 photos after one import").arg(count));
}

void editPrepare() {
    filePhoto(newAlbum(QStringLiteral("Edits")), kBefore);
}

void editRun() {
    const std::shared_ptr<COImage> image = openPhoto(photoWithKey(1));
    const std::shared_ptr<FacUndoService> history = FacUndoService::create();
    // The history is bound to the image before the paint, so the steps it adds see the edited
    // rendition.
    history->setImage(image);
    paint(*image, kAfter);
    // The editor keeps the photo as opened, then the tool's apply adds its step and records it.
    if (!history->addStep() || !history->addStep() ||
        !AlbumService().updatePhotoModifyDateAndBackupStatus(image->photo())) {
        violation(QStringLiteral("run: the edit could not be applied"));
    }
}

void editCheck() {
    const std::shared_ptr<AlbumPhotoDO> photo = photoWithKey(1);
    expect(photo != nullptr, QStringLiteral("the edited photo's row is gone"));
    if (photo) {
        // An applied edit lives in the undo history until it is saved: the album keeps its file.
        expect(closeTo(centreColour(loadImageFromDocWithFullPath(photo->getModifyImagePath())),
                       kBefore),
               QStringLiteral("the edited photo's file changed before it was saved"));
    }
}

void filePrepare() {
    // The album exists as cid 1 while the photo stays temporary with cid 0, which is the state
    // FileEdit starts from.
    newAlbum(QStringLiteral("Edits"));
    filePhoto(nullptr, kBefore);
}

void fileRun() {
    const std::shared_ptr<COImage> image = openPhoto(photoWithKey(1));
    paint(*image, kAfter);
    FactoryViewController editor;
    editor.setImage(image);
    editor.view();
    // Answers the album picker as a user would, filing the painted photo into album 1.
    editor.albumSelectedWithController(album(1), nullptr);
}

void fileCheck() {
    const std::shared_ptr<AlbumPhotoDO> photo = photoWithKey(1);
    expect(photo != nullptr, QStringLiteral("the filed photo's row is gone"));
    if (!photo) {
        return;
    }
    const QColor colour = centreColour(loadImageFromDocWithFullPath(photo->getModifyImagePath()));
    // Filed means non-temporary in album 1. Any other state must still be the untouched temporary
    // photo with cid 0.
    const bool filed = !photo->isTemp() && photo->cid() == 1;
    expect(filed || (photo->isTemp() && photo->cid() == 0),
           QStringLiteral("the photo is neither temporary nor in the album"));
    // A filed photo must show the edit. An unfiled one may show either colour, since the kill may
    // have come before or after the working file was written.
    expect(closeTo(colour, kAfter) || (!filed && closeTo(colour, kBefore)),
           QStringLiteral("the photo's file shows %1 (filed: %2)").arg(colour.name()).arg(filed));
    // The album shows the preview and icon: they must show the same state as the working file.
    for (const QString& path : {photo->getPreviewImagePath(), photo->getIconImagePath()}) {
        const QColor shown = centreColour(loadImageFromDocWithFullPath(path));
        expect(closeTo(shown, colour),
               QStringLiteral("%1 shows %2 while the working file shows %3")
                   .arg(QFileInfo(path).fileName(), shown.name(), colour.name()));
    }
}

void movePrepare() {
    filePhoto(newAlbum(QStringLiteral("From")), kBefore);
    newAlbum(QStringLiteral("To"));
}

void moveRun() {
    if (!AlbumService().movePhotoInto(photoWithKey(1), album(2))) {
        violation(QStringLiteral("run: the move failed"));
    }
}

void moveCheck() {
    const std::shared_ptr<AlbumPhotoDO> photo = photoWithKey(1);
    // Category and album fields must change together: cid 2 with aID 1, or the reverse, is a
    // half-applied move.
    expect(photo && ((photo->cid() == 1 && photo->aID() == 1) ||
                     (photo->cid() == 2 && photo->aID() == 2)),
           QStringLiteral("the moved photo is in neither album"));
}

void clonePrepare() {
    filePhoto(newAlbum(QStringLiteral("Clones")), kBefore);
}

void cloneRun() {
    if (!AlbumService().clonePhoto(photoWithKey(1))) {
        violation(QStringLiteral("run: the clone failed"));
    }
}

void cloneCheck() {
    const qsizetype count = photoKeysOfAlbum(1).size();
    // The clone either never happened, giving one photo, or completed, giving two; zero or three
    // are violations.
    expect(count == 1 || count == 2, QStringLiteral("the album holds %1 photos").arg(count));
}

// DeletePhoto starts from clonePrepare's state: one photo in one album.
void deletePhotoRun() {
    if (!AlbumService().deletePhoto(photoWithKey(1))) {
        violation(QStringLiteral("run: the delete failed"));
    }
}

void deletePhotoCheck() {
    const qsizetype count = photoKeysOfAlbum(1).size();
    expect(count <= 1, QStringLiteral("the album holds %1 photos").arg(count));
}

void deleteAlbumPrepare() {
    const std::shared_ptr<AlbumFolderDO> doomed = newAlbum(QStringLiteral("Doomed"));
    for (int i = 0; i < kAlbumPhotoCount; ++i) {
        filePhoto(doomed, kBefore);
    }
}

void deleteAlbumRun() {
    if (!AlbumService().deleteAlbumOfCategory(album(1))) {
        violation(QStringLiteral("run: the album delete failed"));
    }
}

void deleteAlbumCheck() {
    // The photo rows survive either way. If the album row is gone, every photo must carry cid 0;
    // if it is still there, cid 1.
    const bool albumLeft = AlbumService().getAlbumByID(1) != nullptr;
    const PhotoList photos = allPhotos();
    expect(photos.size() == kAlbumPhotoCount,
           QStringLiteral("%1 photo rows, not %2").arg(photos.size()).arg(kAlbumPhotoCount));
    for (const std::shared_ptr<AlbumPhotoDO>& photo : photos) {
        expect(photo->cid() == (albumLeft ? 1 : 0),
               QStringLiteral("photo %1 has category %2 while the album is %3")
                   .arg(photo->pID())
                   .arg(photo->cid())
                   .arg(albumLeft ? QStringLiteral("there") : QStringLiteral("gone")));
    }
}

// Albums by key 1 to kAlbumCount. A missing album stays in the list as nullptr and has already
// been reported through album().
QList<std::shared_ptr<AlbumFolderDO>> albumsByKey() {
    QList<std::shared_ptr<AlbumFolderDO>> albums;
    for (int cid = 1; cid <= kAlbumCount; ++cid) {
        albums.append(album(cid));
    }
    return albums;
}

void reorderPrepare() {
    for (int i = 0; i < kAlbumCount; ++i) {
        newAlbum(QStringLiteral("Album %1").arg(i));
    }
    // Numbers the albums in key order, which reorderCheck expects to read 0 1 2 3 4 5 for keys 1
    // to 6.
    if (!AlbumService().updateAlbumSortNumbers(albumsByKey())) {
        violation(QStringLiteral("prepare: cannot number the albums"));
    }
}

void reorderRun() {
    QList<std::shared_ptr<AlbumFolderDO>> albums = albumsByKey();
    // The reversed list gives keys 1 to 6 the sort numbers 5 down to 0.
    std::reverse(albums.begin(), albums.end());
    if (!AlbumService().updateAlbumSortNumbers(albums)) {
        violation(QStringLiteral("run: the reorder failed"));
    }
}

void reorderCheck() {
    QStringList numbers;
    for (const std::shared_ptr<AlbumFolderDO>& album : albumsByKey()) {
        numbers.append(album ? QString::number(album->sortNumber()) : QStringLiteral("-"));
    }
    const QString order = numbers.join(QLatin1Char(' '));
    // Only the two whole orders pass. A mix such as 5 4 3 3 4 5, or a dash for a missing album,
    // shows a half-written reorder.
    expect(order == QStringLiteral("0 1 2 3 4 5") || order == QStringLiteral("5 4 3 2 1 0"),
           QStringLiteral("album order is %1").arg(order));
}

// Dereferences the settings object that startCore placed in the shared cache.
PubSettingDO& settings() {
    return *PubDataObjectCache::sharedPubDataObjectCache().settingDO();
}

void settingsPrepare() {
    if (!settings().setProtectPass(kOldPassword) || !settings().setHasPassProtect(true)) {
        violation(QStringLiteral("prepare: cannot set the lock"));
    }
    settings().setPhotoSizePixel(kOldPhotoSize);
    // Flushes the user defaults to disk before the step exits, so the photo size survives the
    // process.
    platform::UserDefaults::standard().synchronize();
}

void settingsRun() {
    if (!settings().setProtectPass(kNewPassword) || !settings().setHasPassProtect(true)) {
        violation(QStringLiteral("run: cannot change the lock"));
    }
    settings().setPhotoSizePixel(kNewPhotoSize);
    // The same flush as in prepare, so a finished run leaves the new size on disk.
    platform::UserDefaults::standard().synchronize();
}

void settingsCheck() {
    expect(settings().hasPassProtect(), QStringLiteral("the lock is off"));
    expect(settings().verifyProtectPass(kOldPassword) || settings().verifyProtectPass(kNewPassword),
           QStringLiteral("neither the old nor the new password opens the lock"));
    const qint64 size = settings().photoSizePixel();
    expect(size == kOldPhotoSize || size == kNewPhotoSize,
           QStringLiteral("the photo size reads %1").arg(size));
}

// --- Writes that leave the picture as it was ---

constexpr double kLatitude = 48.85;
constexpr double kLongitude = 2.35;
const QString kNoLocationText = QStringLiteral("9999999");

QStringList renditionPaths(const AlbumPhotoDO& photo) {
    return {photo.getModifyImagePath(), photo.getPreviewImagePath(), photo.getIconImagePath()};
}

// A photo filed a minute ago, its files kept aside to compare with after the run.
void locationPrepare() {
    filePhoto(newAlbum(QStringLiteral("Places")), kBefore);
    const std::shared_ptr<AlbumPhotoDO> photo = photoWithKey(1);
    if (!photo) {
        violation(QStringLiteral("prepare: the photo was not filed"));
        return;
    }
    // Each rendition gets its own modification time, one minute back and 10 ms apart, before a
    // copy of it is kept beside the data folder.
    const QDateTime filed = QDateTime::currentDateTime().addSecs(-60);
    int order = 0;
    for (const QString& path : renditionPaths(*photo)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(filed.addMSecs(10 * order++), QFileDevice::FileModificationTime) ||
            !QFile::copy(path, keptCopyPath(QFileInfo(path).fileName()))) {
            violation(QStringLiteral("prepare: cannot date and keep %1").arg(path));
        }
    }
}

void locationRun() {
    if (!AlbumService().updatePhotoWithLocation(photoWithKey(1), kLatitude, kLongitude)) {
        violation(QStringLiteral("run: the position was not saved"));
    }
}

void locationCheck() {
    const std::shared_ptr<AlbumPhotoDO> photo = photoWithKey(1);
    expect(photo != nullptr, QStringLiteral("the placed photo's row is gone"));
    if (!photo) {
        return;
    }
    // Before means both fields still read kNoLocationText. After means both read the numbers as
    // QString::number formats them; one of each is a violation.
    const bool before =
        photo->platitude() == kNoLocationText && photo->plongitude() == kNoLocationText;
    const bool after = photo->platitude() == QString::number(kLatitude) &&
                       photo->plongitude() == QString::number(kLongitude);
    expect(before || after, QStringLiteral("the row's position reads %1, %2")
                                .arg(photo->platitude(), photo->plongitude()));
    // The tags change, the picture does not: nothing made from it is made again.
    for (const QString& path : {photo->getPreviewImagePath(), photo->getIconImagePath()}) {
        const QString name = QFileInfo(path).fileName();
        // Preview and icon must match the kept copies byte for byte: the position update must not
        // write them again.
        expect(fileBytes(path) == fileBytes(keptCopyPath(name)),
               QStringLiteral("%1 was written again").arg(name));
    }
    // The working picture is compared by its decoded pixels, not its bytes, because its file is
    // allowed to change its tags.
    expect(loadImageFromDocWithFullPath(photo->getModifyImagePath()) ==
               loadImageFromDocWithFullPath(keptCopyPath(QStringLiteral("modify.jpg"))),
           QStringLiteral("the working picture changed"));
    // g_logLines holds what this check step's own launch logged. Any line containing kRemadeText
    // means that launch rebuilt a rendition.
    for (const QString& line : std::as_const(g_logLines)) {
        expect(!line.contains(QLatin1String(crashtest::kRemadeText.data())),
               QStringLiteral("the launch said: %1").arg(line));
    }
}

// --- Exports of the picture on show ---

// Waits for an exporter's report; a kill may come first.
class ExportReport : public QObject, public ImageExporterDelegate {
public:
    // A failure both counts as a violation and ends the wait, so the step still exits.
    void imageExporterDidFailWithError(ImageExporter*, const QString& error) override {
        violation(QStringLiteral("run: the export failed: %1").arg(error));
        m_loop.quit();
    }
    void imageExporterDidFinishExporting(ImageExporter*) override { m_loop.quit(); }
    // Runs a nested event loop until one of the delegate callbacks quits it.
    void wait() { m_loop.exec(); }

private:
    QEventLoop m_loop;
};

// Exporters show their screens over the window's root screen.
void giveWindowARootScreen() {
    platform::Window* window = platform::Window::keyWindow();
    // A root controller is installed only when the key window lacks one, so an existing screen is
    // kept.
    if (window && !window->rootViewController()) {
        window->setRootViewController(new platform::ViewController(window));
    }
}

void savedPhotosRun() {
    SysPhotoAlbumExporter exporter(flatPicture(kAfter));
    ExportReport report;
    exporter.setDelegate(&report);
    exporter.beginWithView(nullptr);
    // Blocks until the exporter reports, so the end line is printed only after the save is over.
    report.wait();
}

// The user's photo library sees only whole pictures.
void savedPhotosCheck() {
    const QDir folder(platform::SavedPhotosAlbum::folderPath());
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The export makes at most one file; the folder starts empty because this operation has no
    // prepare.
    expect(names.size() <= 1, QStringLiteral("Saved Photos holds %1").arg(names.join(", ")));
    static const QRegularExpression pictureName(
        QStringLiteral("^IMG_[0-9]{8}_[0-9]{6}(_[0-9]+)?\\.jpg$"));
    for (const QString& name : names) {
        expect(pictureName.match(name).hasMatch(),
               QStringLiteral("Saved Photos holds %1").arg(name));
        const QByteArray bytes = fileBytes(folder.filePath(name));
        // A JPEG ends with the FF D9 end-of-image marker. A file cut short lacks it, or decodes
        // without the exported colour at its centre.
        expect(
            bytes.endsWith("\xff\xd9") &&
                closeTo(centreColour(loadImageFromDocWithFullPath(folder.filePath(name))), kAfter),
            QStringLiteral("Saved Photos holds a part-written %1 (%2 bytes)")
                .arg(name)
                .arg(bytes.size()));
    }
}

void intoAlbumPrepare() {
    newAlbum(QStringLiteral("Exports"));
}

void intoAlbumRun() {
    DocPhotoAlbumExporter exporter(flatPicture(kAfter));
    ExportReport report;
    exporter.setDelegate(&report);
    // The picker's answer: filing runs to its end before it reports.
    exporter.albumSelectedWithController(album(1), nullptr);
}

void intoAlbumCheck() {
    const QList<int> keys = photoKeysOfAlbum(1);
    // Zero photos before the export, one after; more would mean a duplicate filing.
    expect(keys.size() <= 1, QStringLiteral("the album holds %1 photos").arg(keys.size()));
    for (const int key : keys) {
        const std::shared_ptr<AlbumPhotoDO> photo = photoWithKey(key);
        expect(photo &&
                   closeTo(centreColour(loadImageFromDocWithFullPath(photo->getPreviewImagePath())),
                           kAfter),
               QStringLiteral("the filed photo does not show the exported picture"));
    }
}

void mailRun() {
    // The composer needs the window's root screen to appear over.
    giveWindowARootScreen();
    MailExporter exporter(flatPicture(kAfter));
    ExportReport report;
    exporter.setDelegate(&report);
    exporter.beginWithView(nullptr);
    platform::MailComposeViewController* composer = exporter.exporterController();
    if (!composer) {
        violation(QStringLiteral("run: no mail composer opened"));
        return;
    }
    // Sending is what writes the message into the Outbox checked by mailCheck.
    composer->send();
}

// The Outbox holds only whole messages.
void mailCheck() {
    const QDir outbox(platform::MailOutbox::folderPath());
    const QStringList names = outbox.entryList(QDir::Files | QDir::Hidden | QDir::System);
    expect(names.size() <= 1, QStringLiteral("the Outbox holds %1").arg(names.join(", ")));
    for (const QString& name : names) {
        const QByteArray text = fileBytes(outbox.filePath(name));
        // A whole message has an .eml name, starts with a From header, ends with the closing MIME
        // boundary line and carries the image.jpg attachment.
        expect(name.endsWith(QStringLiteral(".eml")) && text.startsWith("From: ") &&
                   text.endsWith("--\r\n") && text.contains("filename=\"image.jpg\""),
               QStringLiteral("the Outbox holds a part-written %1 (%2 bytes)")
                   .arg(name)
                   .arg(text.size()));
    }
}

// One entry per operation, sized by crashtest::kOperations; the table is built once and shared by
// every lookup.
const std::array<Operation, crashtest::kOperations.size()>& operations() {
    // The two export-only operations have empty prepare steps and start from a bare data folder.
    static const std::array<Operation, crashtest::kOperations.size()> table{{
        {"ImportPhoto", importPrepare, importRun, importCheck},
        {"ApplyEdit", editPrepare, editRun, editCheck},
        {"FileEdit", filePrepare, fileRun, fileCheck},
        {"MovePhoto", movePrepare, moveRun, moveCheck},
        {"ClonePhoto", clonePrepare, cloneRun, cloneCheck},
        {"DeletePhoto", clonePrepare, deletePhotoRun, deletePhotoCheck},
        {"DeleteAlbum", deleteAlbumPrepare, deleteAlbumRun, deleteAlbumCheck},
        {"ReorderAlbums", reorderPrepare, reorderRun, reorderCheck},
        {"WriteSettings", settingsPrepare, settingsRun, settingsCheck},
        {"WriteLocation", locationPrepare, locationRun, locationCheck},
        {"ExportToSavedPhotos", [] {}, savedPhotosRun, savedPhotosCheck},
        {"ExportIntoAlbum", intoAlbumPrepare, intoAlbumRun, intoAlbumCheck},
        {"ExportByMail", [] {}, mailRun, mailCheck},
    }};
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the windows and screens work without any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The photo library lies beside the data folder, never in the user's own pictures.
    qputenv(platform::SavedPhotosAlbum::kLibraryVariable.data(),
            qgetenv("PELMORA_HOME") + "/../Pictures");
    QApplication application(argc, argv);
    // Exit code 2 marks wrong usage, kept apart from 1, which means rules were broken.
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_child <operation> prepare|run|check\n");
        return 2;
    }
    const std::string_view name = argv[1];
    const std::string_view step = argv[2];
    const Operation* operation = nullptr;
    // The loop has no break, so the last match would win; the operation names are unique, so at
    // most one matches.
    for (const Operation& candidate : operations()) {
        if (candidate.name == name) {
            operation = &candidate;
        }
    }
    if (!operation) {
        std::fprintf(stderr, "unknown operation %s\n", argv[1]);
        return 2;
    }
    // Instant animations let screens open and close without waiting on the event loop.
    platform::Animation::setInstant(true);
    platform::Window window(1.0);
    // The exporters look up the key window, so this one must be made key first.
    window.makeKey();
    if (step == "prepare") {
        // Only prepare runs on a fresh data folder; the later steps find the folders already
        // there.
        static_cast<void>(platform::Sandbox::ensureFolders());
    }
    // Logged lines still reach stderr, where the harness reads them.
    platform::setLogSink([](const QString& line) {
        // Lines are kept for locationCheck as well as printed.
        g_logLines.append(line);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    });
    // Every step starts the core the same way, so the repair also runs before prepare and before
    // run.
    startCore();
    if (step == "prepare") {
        operation->prepare();
    } else if (step == "run") {
        // The begin line is printed and flushed before the operation starts, so the harness knows
        // when a kill falls inside it.
        std::printf("%s\n", crashtest::kBeginLine.data());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        operation->run();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        // The end line carries the operation's elapsed time in microseconds.
        std::printf("%s %lld\n", crashtest::kEndLine.data(), static_cast<long long>(took.count()));
        std::fflush(stdout);
    } else if (step == "check") {
        // The common rules run first, in this order, and then the operation's own check adds its
        // rules.
        checkDatabase();
        checkStores();
        checkPhotoFiles(allPhotos());
        checkLeftovers();
        operation->check();
    } else {
        std::fprintf(stderr, "unknown step %s\n", argv[2]);
        return 2;
    }
    // Zero when no rule was broken, otherwise 1.
    return g_violations == 0 ? 0 : 1;
}
