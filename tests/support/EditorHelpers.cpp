/*
 * Builds the fixtures for editor tests. These are a tool whose apply paints the working rendition
 * one colour, a scoped registry override that restores the earlier factories, photos imported
 * through the album service, the undo file names of a step, and colour comparison with a
 * tolerance. The test fixture seeds the shared stores, counts three notifications and puts the
 * editor under a navigation controller. Tests run SetUp, then openEditor, then openTool; TearDown
 * clears the shared singletons and the navigation.
 */
#include "support/EditorHelpers.h"

#include <QDir>

#include <cstdlib>

#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "factory/editor/FacImageView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/NavigationController.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "shell/storage/BaseMgrService.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/storage/PubFactoryDO.h"
#include "shell/storage/PubSettingDO.h"
#include "shell/storage/RuntimeStatusDO.h"
#include "shell/widgets/PubLoadingView.h"
#include "shell/widgets/PubPresentModalMng.h"
#include "support/UiHelpers.h"

namespace testsupport {

// Hides the navigation bar and adds the tool's own top bar. The image view is sent to the back so
// the top bar stays above it, and it shows the photo's working rendition.
void PaintingTool::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(title());
    view()->addSubview(currentImageView());
    view()->sendSubviewToBack(currentImageView());
    currentImageView()->setImage(image()->modifyImage());
}

// Only flags the photo as changed and enables saving; the pixels change only in saveCurrentImage.
void PaintingTool::paint() {
    image()->setImageHaveChanged(true);
    enableSaveButton();
}

void PaintingTool::saveCurrentImage() {
    // The painted image takes the working rendition's size, so a null rendition gives an empty
    // image.
    QImage painted(image()->modifyImage().size(), QImage::Format_RGB32);
    painted.fill(kPaint);
    image()->setModifyImage(painted);
}

// With Present, a name listed twice loses its original factory, because the second insert records
// the PaintingTool registration made by the first pass.
RegisteredTools::RegisteredTools(const QStringList& names, ToolPresence presence) {
    for (const QString& name : names) {
        m_previous.insert(name, FacToolRegistry::factory(name));
        if (presence == ToolPresence::Present) {
            FacToolRegistry::add<PaintingTool>(name);
        } else {
            FacToolRegistry::remove(name);
        }
    }
}

RegisteredTools::~RegisteredTools() {
    for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
        // A null saved factory means the name had none before, so it is removed rather than added
        // back.
        if (it.value()) {
            FacToolRegistry::add(it.key(), it.value());
        } else {
            FacToolRegistry::remove(it.key());
        }
    }
}

// Always a 120 by 90 picture of one colour. The temporary path imports it the way quick edit does,
// and the other path files it in a new album. Either path returns nullptr when filing fails or
// leaves no working rendition.
std::shared_ptr<COImage> filedPhoto(bool temporary, QRgb colour) {
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(colour);
    if (!temporary) {
        return filedPicture(picture);
    }
    auto photo = COImage::create();
    photo->setOriginImage(picture);
    const bool filed = AlbumService().importTempPhoto(photo);
    return filed && !photo->modifyImage().isNull() ? photo : nullptr;
}

std::shared_ptr<COImage> filedPicture(const QImage& picture) {
    auto photo = COImage::create();
    photo->setOriginImage(picture);
    AlbumService albums;
    auto album = std::make_shared<AlbumFolderDO>();
    album->setAlbumTitle(QStringLiteral("Edits"));
    // Because of &&, the import is skipped when the album cannot be created.
    const bool filed =
        albums.createAlbumOfCategory(album) && albums.importPhotoIntoAlbum(photo, album);
    return filed && !photo->modifyImage().isNull() ? photo : nullptr;
}

// Example: folder "/u" and index 3 give /u/nameUndoModifyImage3.jpg, followed by the preview and
// icon files with the same number.
QStringList stepFiles(const QString& folder, int index) {
    const QString n = QString::number(index);
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("nameUndoModifyImage") + n + QStringLiteral(".jpg")),
            dir.filePath(QStringLiteral("nameUndoPreviewImage") + n + QStringLiteral(".jpg")),
            dir.filePath(QStringLiteral("nameUndoIconImage") + n + QStringLiteral(".jpg"))};
}

QColor centreColour(const QImage& image) {
    // Gives an invalid QColor for a null image, which closeTo never treats as close to anything.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

bool closeTo(const QColor& a, const QColor& b) {
    // Each channel may differ by at most 14, so (200,30,40) matches (214,16,54) but not
    // (215,30,40).
    constexpr int kTolerance = 14;
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

void EditorTest::SetUp() {
    UiTest::SetUp();
    // Only constructed; nothing further is called on it.
    BaseMgrService seed;  // this test's database
    PubDataObjectCache& cache = PubDataObjectCache::sharedPubDataObjectCache();
    // Fresh setting, runtime and factory objects replace whatever an earlier test left in the
    // shared cache.
    cache.setSettingDO(std::make_shared<PubSettingDO>());
    cache.setRuntimeStatusDO(std::make_shared<RuntimeStatusDO>());
    cache.setFactoryDO(std::make_shared<PubFactoryDO>());
    for (const char* name : {"NOTIFICATION_ENABLE_FACHOME_SAVEBTN",
                             "NOTIFICATION_RELOAD_HOME_ALBUMS", "NOTIFICATION_RELOAD_PHOTOS"}) {
        const QString notice = QString::fromLatin1(name);
        // m_observer is the key the observers are registered under; each notice name counts into
        // its own entry of m_notices.
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_observer, notice,
            [this, notice](const platform::Notification&) { ++m_notices[notice]; });
    }
    // A plain root screen sits under the editor, so the editor is never the navigation's root.
    navigation = new platform::NavigationController(new platform::ViewController);
    navigation->setNavigationBarHidden(true);
    window()->setRootViewController(navigation);
    // Lets the root appear before the test body runs.
    settle();
}

void EditorTest::TearDown() {
    // The shared called controller, modal and loading view are cleared first so none of them
    // carries into the next test. The root is detached before the navigation controller is
    // deleted.
    CallFromUrlUtil::closeDisplayedCalledController();
    PubPresentModalMng::sharedPubPresentModalMng().removeCurController();
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    window()->setRootViewController(nullptr);
    delete navigation;
    settle();
    UiTest::TearDown();
}

FactoryViewController* EditorTest::openEditor(const std::shared_ptr<COImage>& photo) {
    editor = new FactoryViewController;
    editor->setImage(photo);
    navigation->pushViewControllerAnimated(editor, false);
    settle();
    return editor;
}

FactorySubViewController* EditorTest::openTool(const QString& name) {
    // The editor decides what to push for that name. The top is then cast, so a name that pushes
    // nothing, or a top that is not a FactorySubViewController, gives nullptr.
    editor->navigateToViewControllerWithName(name);
    settle();
    auto* tool = qobject_cast<FactorySubViewController*>(navigation->topViewController());
    return tool;
}

QString EditorTest::documents() {
    return platform::Sandbox::documentsPath();
}

QString EditorTest::handOverUndoFolder() {
    // The undo folder lies under the sandbox documents path and is named by CallFromUrlUtil's
    // constant.
    return QDir(documents()).filePath(QString(CallFromUrlUtil::kUndoRedoFolder));
}

}  // namespace testsupport
