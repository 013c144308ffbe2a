// RpkPackCheck: the install check of a downloaded pack's pictures. Each file is checked as every
// reader of it decodes it (checkDownloadedPictureFile) on the picture pool
// (platform::OutsidePicture::decoders), at most kMaxDecodesAtOnce files at a time, so the main
// thread goes on meanwhile and other pictures (map tiles, thumbnails) get their turn between the
// pack's files. The verdict names the first file refused (or out of the bounds of a pack's
// picture) or keeps, for each file, what DownloadedPictureRecord keeps.
//
// Destroying the check cancels it: no file is started afterwards and no signal comes (a decode
// already under way ends on its worker, its result dropped). Main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

#include "shell/image/DownloadedPictureRecord.h"

class RpkPackCheck : public QObject {
    Q_OBJECT
public:
    struct File {
        QString name;  // its path inside the pack, as the record keeps it
        QString path;  // where it is read
    };
    struct Verdict {
        bool ok = false;
        QString refused;  // the name of the file refused
        DownloadedPictureRecord::Entries entries;
    };

    explicit RpkPackCheck(QList<File> files, QObject* parent = nullptr);
    ~RpkPackCheck() override;

    // Starts checking; finished comes once, after progressed for each file checked.
    void start();
    [[nodiscard]] int total() const { return int(m_files.size()); }

signals:
    void progressed(int checked, int total);
    void finished(const RpkPackCheck::Verdict& verdict);

private:
    void startNext();
    void fileChecked(qsizetype index, const std::optional<DownloadedPictureRecord::Entry>& entry);

    QList<File> m_files;
    qsizetype m_next = 0;
    int m_checked = 0;
    bool m_over = false;
    Verdict m_verdict;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};
