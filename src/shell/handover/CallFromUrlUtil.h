// The hand-over API: another application hands a picture over on the general pasteboard with a
// URL naming its own scheme; the editor answers "<scheme>:DornvaleNew:SAVE" (the edited picture
// on the pasteboard) or "<scheme>:DornvaleNew:CANCEL" (the pasteboard left as the caller set it).
// While an edit for another application runs, the photo's renditions and the undo files live in
// Documents/CallFromOthersTemp and Documents/CalledUrlUndoRedo; answering deletes none of them,
// the next hand-over overwrites them. Main thread only.
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QString>
#include <QUrl>

namespace platform {
class ViewController;
}

class CallFromUrlUtil {
public:
    static constexpr QLatin1String kTempFolder{"CallFromOthersTemp"};
    static constexpr QLatin1String kUndoRedoFolder{"CalledUrlUndoRedo"};
    static constexpr QLatin1String kAnswerWord{"DornvaleNew"};
    static constexpr QLatin1String kSaveType{"SAVE"};
    static constexpr QLatin1String kCancelType{"CANCEL"};

    CallFromUrlUtil() = delete;

    static void setCalledFromisCalledFromOtherApp(bool isCalledFromOtherApp);
    static bool isCalledFromOtherApp();
    static void setCalledAppUrl(const QString& scheme);
    static QString getCalledAppUrl();
    static void setCalledDisplayedController(platform::ViewController* controller);

    // The general pasteboard's picture; a null image when it holds none.
    static void saveOperationImage(const QImage& image);
    static QImage getOperationImage();
    // "<return scheme>:DornvaleNew:<type>".
    static QUrl answerUrlWithType(const QString& type);
    // Puts a non-null image on the pasteboard, closes the editor, returns to idle and then opens
    // the answer URL when the application can open it.
    static void goBackToCalledAppWithImageWithType(const QImage& image, const QString& type);
    // Closes the recorded editor without animation and forgets it; clears the flag and scheme.
    static void closeDisplayedCalledController();
    // Closes what the controller presents (innermost first), then the controller itself.
    static void dismissChildModalController(platform::ViewController* controller);

    static QString dataFilePath(const QString& relativePath);  // Documents/<relativePath>
    // Makes Documents/<folder> with its parents unless something exists there; logs a failure.
    static void createFolderIfNeeded(const QString& folder);
    static QString getFilePathAndFileName(const QString& folder, const QString& name);
    static QString getTempFilePath(const QString& name);
};
