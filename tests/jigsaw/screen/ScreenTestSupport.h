// Helpers the collage screen tests share: waiting on the event loop for a state, and pictures
// written as files.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace jigsawtest {

// Runs the event loop until `done` holds or a generous deadline passes; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

inline QImage filled(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes a picture file (its format from the name), making the folder first.
inline bool writePicture(const QString& path, const QSize& size = {8, 8},
                         const QColor& colour = Qt::red) {
    return QDir().mkpath(QFileInfo(path).path()) && filled(size, colour).save(path);
}

// Points PELMORA_PHOTO_LIBRARY at a fresh folder while alive and puts the previous value (or its
// absence) back when it goes.
class ScopedPhotoLibrary {
public:
    ScopedPhotoLibrary() : m_previous(qgetenv(kVariable)) {
        qputenv(kVariable, m_folder.path().toUtf8());
    }
    ~ScopedPhotoLibrary() {
        if (m_previous.isNull()) {
            qunsetenv(kVariable);
        } else {
            qputenv(kVariable, m_previous);
        }
    }
    ScopedPhotoLibrary(const ScopedPhotoLibrary&) = delete;
    ScopedPhotoLibrary& operator=(const ScopedPhotoLibrary&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }

private:
    static constexpr char kVariable[] = "PELMORA_PHOTO_LIBRARY";
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

}  // namespace jigsawtest
