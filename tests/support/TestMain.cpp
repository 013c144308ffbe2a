// Test entry: every test runs against the offscreen platform with one QApplication.
#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/LoopbackOnlyNetwork.h"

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
    // No request a test makes may leave this machine.
    testsupport::installLoopbackOnlyNetwork();
    ::testing::InitGoogleTest(&argc, argv);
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
