// Helpers for the photo editor's tests: a small tool screen that paints the photo one colour when
// applied, a scope that registers it under tool names, photos filed in the album store, and the
// undo step files of an index.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <memory>

#include "factory/editor/FacToolRegistry.h"
#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/FactoryViewController.h"
#include "platform/ui/NavigationController.h"
#include "support/PlatformTest.h"

class COImage;

namespace testsupport {

class PaintingTool : public FactorySubViewController {
    Q_OBJECT
public:
    static constexpr QRgb kPaint = qRgb(200, 30, 40);

    // The first stroke: the photo is marked changed and apply becomes possible.
    void paint();
    // Fills the working rendition with kPaint.
    void saveCurrentImage() override;

protected:
    void viewDidLoad() override;
};

enum class ToolPresence { Present, Absent };

// Registers PaintingTool under each name (or, Absent, takes the names out of the registry) while
// it lives; the earlier registrations come back after.
class RegisteredTools {
public:
    explicit RegisteredTools(const QStringList& names,
                             ToolPresence presence = ToolPresence::Present);
    ~RegisteredTools();
    RegisteredTools(const RegisteredTools&) = delete;
    RegisteredTools& operator=(const RegisteredTools&) = delete;

private:
    QHash<QString, FacToolRegistry::Factory> m_previous;
};

// A photo of one colour filed in the album store (temporary, as quick edit files it, or in a new
// album), with its working, preview and icon renditions in memory.
std::shared_ptr<COImage> filedPhoto(bool temporary, QRgb colour);
// A photo of that picture filed in a new album, with its renditions in memory; its working
// rendition is one pixel wider and higher than the picture.
std::shared_ptr<COImage> filedPicture(const QImage& picture);
// The working, preview and icon files of undo step `index` in `folder`.
QStringList stepFiles(const QString& folder, int index);
QColor centreColour(const QImage& image);
// Equal within what JPEG and scaling leave of a flat colour.
bool closeTo(const QColor& a, const QColor& b);

// A fresh album store and editing session; the editor is pushed over a plain screen the way
// quick edit pushes it. Notifications the editor and its tools post are counted.
class EditorTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes a new editor on `photo` (not animated) and lets it appear.
    FactoryViewController* openEditor(const std::shared_ptr<COImage>& photo);
    // Opens the tool of that name from the editor; nullptr when none was pushed.
    FactorySubViewController* openTool(const QString& name);
    int notices(const QString& name) const { return m_notices.value(name); }
    void clearNotices() { m_notices.clear(); }
    static QString documents();
    static QString handOverUndoFolder();

    platform::NavigationController* navigation = nullptr;
    FactoryViewController* editor = nullptr;

private:
    QObject m_observer;
    QHash<QString, int> m_notices;
};

}  // namespace testsupport
