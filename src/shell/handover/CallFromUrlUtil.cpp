/*
 * Static front over CallFromUrlService's flag, return scheme and shown editor, plus the general
 * pasteboard and the Documents folders a hand-over uses. An answer goes picture onto the
 * pasteboard, answer URL from the stored scheme, editor closed and state reset, then the URL
 * opened.
 */
#include "shell/handover/CallFromUrlUtil.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"
#include "shell/handover/CallFromUrlService.h"
#include "shell/storage/SandboxPaths.h"

namespace {

// The general pasteboard; nullptr (logged) when no GUI application runs.
QClipboard* generalPasteboard() {
    // QGuiApplication::clipboard needs a QGuiApplication instance, and qGuiApp is null without
    // one.
    if (qGuiApp == nullptr) {
        platform::log(QStringLiteral("Error: no pasteboard without a GUI application"));
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

}  // namespace

void CallFromUrlUtil::setCalledFromisCalledFromOtherApp(bool isCalledFromOtherApp) {
    CallFromUrlService::sharedManager().setIsCalledFromOtherApp(isCalledFromOtherApp);
}

bool CallFromUrlUtil::isCalledFromOtherApp() {
    return CallFromUrlService::sharedManager().isCalledFromOtherApp();
}

void CallFromUrlUtil::setCalledAppUrl(const QString& scheme) {
    CallFromUrlService::sharedManager().setFromAppUrl(scheme);
}

QString CallFromUrlUtil::getCalledAppUrl() {
    return CallFromUrlService::sharedManager().fromAppUrl();
}

void CallFromUrlUtil::setCalledDisplayedController(platform::ViewController* controller) {
    CallFromUrlService::sharedManager().setDisplayedController(controller);
}

void CallFromUrlUtil::saveOperationImage(const QImage& image) {
    if (image.isNull()) {
        // Keeps whatever the pasteboard holds rather than replacing it with nothing.
        platform::log(QStringLiteral("Error: no picture to put on the pasteboard"));
        return;
    }
    if (QClipboard* pasteboard = generalPasteboard()) {
        pasteboard->setImage(image);
    }
}

QImage CallFromUrlUtil::getOperationImage() {
    QClipboard* pasteboard = generalPasteboard();
    // A null QImage stands both for an empty pasteboard and for no GUI application.
    return pasteboard != nullptr ? pasteboard->image() : QImage();
}

QUrl CallFromUrlUtil::answerUrlWithType(const QString& type) {
    // With the stored scheme "caller" and type kSaveType this gives "caller:DornvaleNew:SAVE"; an
    // empty scheme leaves a leading colon.
    return QUrl(QStringLiteral("%1:%2:%3").arg(getCalledAppUrl(), kAnswerWord, type));
}

void CallFromUrlUtil::goBackToCalledAppWithImageWithType(const QImage& image, const QString& type) {
    // A null image skips the pasteboard, so a cancel answer leaves the caller's picture there and
    // logs nothing.
    if (!image.isNull()) {
        saveOperationImage(image);
    }
    // Built before the state is cleared: closing forgets the return scheme.
    const QUrl answer = answerUrlWithType(type);
    closeDisplayedCalledController();
    platform::Application& application = platform::Application::sharedApplication();
    // The state is already reset when this fails, so the answer cannot be sent again with the same
    // scheme.
    if (application.canOpenURL(answer)) {
        application.openURL(answer);
    } else {
        platform::log(QStringLiteral("Error: cannot answer the calling application with %1")
                          .arg(answer.toString()));
    }
}

void CallFromUrlUtil::closeDisplayedCalledController() {
    CallFromUrlService& service = CallFromUrlService::sharedManager();
    // The service holds a QPointer, so an editor already destroyed reads as null and is skipped.
    if (platform::ViewController* controller = service.displayedController()) {
        controller->dismissModalViewControllerAnimated(false);
        service.setDisplayedController(nullptr);
    }
    // Runs even with no recorded editor, so a half-set hand-over also returns to idle.
    service.setIsCalledFromOtherApp(false);
    service.setFromAppUrl(QString());
}

void CallFromUrlUtil::dismissChildModalController(platform::ViewController* controller) {
    if (controller == nullptr) {
        return;
    }
    // For A presenting B presenting C, the recursion dismisses C, then B, then A.
    if (platform::ViewController* presented = controller->presentedViewController()) {
        dismissChildModalController(presented);
    }
    controller->dismissModalViewControllerAnimated(false);
}

QString CallFromUrlUtil::dataFilePath(const QString& relativePath) {
    return SandboxPaths::dataFilePath(relativePath);
}

void CallFromUrlUtil::createFolderIfNeeded(const QString& folder) {
    const QString path = SandboxPaths::dataFilePath(folder);
    // Anything at the path, even a plain file, counts as present and is left as it is.
    if (QFileInfo::exists(path)) {
        return;
    }
    if (!QDir().mkpath(path)) {
        // Writes into the folder fail next and report it to their callers.
        platform::log(QStringLiteral("Error: cannot create the folder %1").arg(path));
    }
}

QString CallFromUrlUtil::getFilePathAndFileName(const QString& folder, const QString& name) {
    createFolderIfNeeded(folder);
    // Built from the same relative folder, so kTempFolder and "origin.jpg" give
    // Documents/CallFromOthersTemp/origin.jpg.
    return dataFilePath(folder + QLatin1Char('/') + name);
}

QString CallFromUrlUtil::getTempFilePath(const QString& name) {
    return getFilePathAndFileName(kTempFolder, name);
}
