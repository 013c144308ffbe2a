// Stores one downloaded resource and records it in the installed-resource index: a ZIP pack is
// written as Caches/downloads/<type>/<id>.zip and unpacked into the folder <id> beside it; any
// other resource is written as <id>.png. The item's path becomes "/downloads/<type>/<id>" or
// "/downloads/<type>/<id>.png" and the index gains an entry.
//
// All or nothing: a pack is unpacked (on a worker) into a fresh hidden folder that replaces <id>
// only when the whole pack came out (RpkZipExtractor's limits and name rules) and was checked,
// and nothing else is written before. A resource's pictures came from another host: a single
// resource, and every file of a pack that could be read as a picture (named as one, or starting as
// a PNG, a JPEG or anything an image reader of the machine knows), must decode as every reader of
// it decodes it, within a pack picture's bounds (shell/image/ImageFiles), or the whole resource is
// refused and nothing of it kept. The check runs on the picture pool (RpkPackCheck) while the main
// thread goes on; its verdict is kept beside the pack (DownloadedPictureRecord), so its readers do
// not check the pictures again. Nothing is recorded unless every file was written; the index is
// written before it changes in memory.
//
// An installer runs once; cancelling or destroying it leaves nothing of the install (the hidden
// folder goes once the worker unpacking into it has returned). Main thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "shell/image/DownloadedPictureRecord.h"

class DownloadItemDO;
class RpkPackCheck;
namespace platform {
class Worker;
}

class RpkResourceInstaller : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        // Why it failed, for the log.
        QString error;
    };

    RpkResourceInstaller(std::shared_ptr<DownloadItemDO> item, QByteArray body,
                         QObject* parent = nullptr);
    ~RpkResourceInstaller() override;

    // Starts the install; finished comes once (also for a refusal found at once), never after
    // cancel(). On success the item's path is set and the item recorded.
    void start();
    void cancel();

    // The path recorded for an item: "/downloads/<type>/<id>" for a ZIP pack, else
    // "/downloads/<type>/<id>.png".
    static QString recordedPath(const DownloadItemDO& item);
    // Whether `path` is the hidden folder of an install that never ended (its process was killed
    // or lost its power): named and placed as an installer's, and no installer of this process
    // unpacks into it. Any thread.
    [[nodiscard]] static bool isStagingLeftover(const QString& path);

signals:
    // The part of the pictures checked, 0 to 1.
    void progressed(float progress);
    void finished(const RpkResourceInstaller::Result& result);

private:
    struct Staging;
    void unpacked();
    [[nodiscard]] Result keep(const DownloadedPictureRecord::Entries& checked);
    void finish(const Result& result);

    std::shared_ptr<DownloadItemDO> m_item;
    QByteArray m_body;
    std::shared_ptr<Staging> m_staging;
    QPointer<platform::Worker> m_unpacking;
    RpkPackCheck* m_check = nullptr;
    bool m_over = false;
};
