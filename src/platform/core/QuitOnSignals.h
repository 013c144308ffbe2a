// Quits the application the orderly way on Ctrl+C (SIGINT) and SIGTERM, as the phone ends an
// application: QCoreApplication::quit on the main thread, so exec() returns and aboutToQuit (the
// application's will-terminate work) runs before the process ends.
//
// The handler only writes the signal's number to a socket pair, the one thing safe in a handler;
// a QSocketNotifier on the creating thread reads it and quits. A second signal that comes while
// the first is still pending or its quit is under way ends the process at once (the default
// action), so a shutdown that hangs can still be stopped.
//
// One instance at a time, made on the main thread after the application object; the destructor
// puts the previous handlers back.
//
//     QApplication app(argc, argv);
//     platform::QuitOnSignals quitOnSignals;
//     return QApplication::exec();  // Ctrl+C returns from here
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace platform {

class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // False when the socket pair could not be made; signals then keep their previous handlers.
    bool isInstalled() const { return m_notifier != nullptr; }

    // Takes the signals from the start of the process, before the application object exists: a
    // signal that comes before an instance is made (or came while the signals were blocked, as
    // the starting program leaves them) is kept, and that instance quits once the main loop runs.
    // First thing in main, before any thread is made.
    static void catchEarly();

private:
    void readSignals();

    int m_fds[2] = {-1, -1};  // [0] read by the notifier, [1] written by the handler
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace platform
