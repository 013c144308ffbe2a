// Test entry: every test runs against the offscreen platform with one QApplication.
#include <QApplication>
#include <QBuffer>
#include <QNmeaPositionInfoSource>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/SanitizerDefaults.h"
#include "platform/services/LocationManager.h"
#include "platform/services/WebView.h"
#include "support/LoopbackOnlyNetwork.h"
#include "support/MissingPictures.h"
#include "support/UiHelpers.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The maker's servers: no test reaches the built-in addresses. A test that needs one runs
    // a fake on 127.0.0.1 and points the setting at it; the rest find a closed local port.
    qputenv("PELMORA_NOTICE_SERVER_URL", "http://127.0.0.1:1");
    qputenv("PELMORA_AD_SERVICE_URL", "http://127.0.0.1:1");
    qputenv("PELMORA_FREE_APP_LIST_URL", "http://127.0.0.1:1/?c=list");
    qputenv("PELMORA_RECOMMEND_APP_URL", "http://127.0.0.1:1/?c=app");
    qputenv("PELMORA_S3_ENDPOINT", "http://127.0.0.1:1");
    qputenv("PELMORA_MAP_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
    qputenv("PELMORA_GEOCODER_URL", "http://127.0.0.1:1/reverse");
    // Web pages load in the real engine, drawn in software. Chromium's sandbox cannot run as
    // root, which is how containers run the tests; anywhere else it stays on.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A page's own time-out would turn a loaded machine's slow engine start into a failed page;
    // tests wait for the page's state, each as long as testsupport::kWebPageWaitMs.
    platform::WebView::setLoadTimeoutMs(testsupport::kWebPageWaitMs * 2);
    // No request a test makes may leave this machine.
    testsupport::installLoopbackOnlyNetwork();
    // Nor does any test ask the desktop where it is: the application's location manager reads a
    // receiver that stays silent. Tests of positions replay logs of their own.
    platform::LocationManager::setSourceFactory([](QObject* parent) {
        auto* silence = new QBuffer(parent);
        silence->open(QIODevice::ReadOnly);
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, parent);
        source->setDevice(silence);
        return source;
    });
    ::testing::InitGoogleTest(&argc, argv);
    // A package picture asked for and missing fails the test that asked.
    testsupport::installMissingPictureCheck();
    const int result = RUN_ALL_TESTS();
    // Requests a test cancelled are torn down in Qt's network thread through deferred deletes;
    // let them finish before the application and its network managers go.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(10);
    }
    return result;
}
