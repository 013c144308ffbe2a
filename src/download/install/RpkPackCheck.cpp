/*
 * Checks a pack's picture files on the shared decoder pool, with at most kMaxDecodesAtOnce of them
 * in flight: start launches that many, and each result that comes back on the main thread starts
 * the next one. Each job stamps the file, decodes it and stamps it again, and drops the result
 * unless both stamps match and the size is within bounds. The first refused file ends the whole
 * check; a shared atomic flag, set then or on destruction, makes jobs that have not begun skip
 * their work.
 */
#include "download/install/RpkPackCheck.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "platform/services/OutsidePicture.h"
#include "shell/image/ImageFiles.h"

RpkPackCheck::RpkPackCheck(QList<File> files, QObject* parent)
    : QObject(parent), m_files(std::move(files)) {}

RpkPackCheck::~RpkPackCheck() {
    *m_cancelled = true;
}

void RpkPackCheck::start() {
    m_verdict.ok = true;
    // With no files, finished comes at once with ok set and no progressed before it.
    if (m_files.isEmpty()) {
        m_over = true;
        emit finished(m_verdict);
        return;
    }
    // Calls beyond the number of files return at once; with a limit of 2 and 5 files, files 0 and
    // 1 start here and each result starts one more.
    for (int i = 0; i < platform::OutsidePicture::kMaxDecodesAtOnce; ++i) {
        startNext();
    }
}

void RpkPackCheck::startNext() {
    if (m_over || m_next >= m_files.size()) {
        return;
    }
    const qsizetype index = m_next++;
    // The QPointer and the shared flag let a job outlive the check: a late result for a destroyed
    // check is dropped.
    const QPointer<RpkPackCheck> self(this);
    platform::OutsidePicture::decoders().start(
        [self, index, path = m_files.at(index).path, cancelled = m_cancelled] {
            std::optional<DownloadedPictureRecord::Entry> entry;
            if (!*cancelled) {
                // The file must be the one checked, as it was before and after.
                entry = DownloadedPictureRecord::stamp(path);
                const std::optional<QSize> size = checkDownloadedPictureFile(path);
                const std::optional<DownloadedPictureRecord::Entry> after =
                    DownloadedPictureRecord::stamp(path);
                if (!entry || !size || !isWithinDownloadedBounds(*size) || !after ||
                    !after->sameFileAs(*entry)) {
                    entry.reset();
                } else {
                    entry->size = *size;
                }
            }
            // The check is looked at on the main thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, index, entry] {
                    if (self) {
                        self->fileChecked(index, entry);
                    }
                },
                Qt::QueuedConnection);
        });
}

void RpkPackCheck::fileChecked(qsizetype index,
                               const std::optional<DownloadedPictureRecord::Entry>& entry) {
    if (m_over) {
        return;
    }
    const File& file = m_files.at(index);
    if (!entry) {
        // Results still on their way are ignored from here, and jobs that have not begun skip
        // their work.
        m_over = true;
        *m_cancelled = true;
        m_verdict.ok = false;
        m_verdict.refused = file.name;
        m_verdict.entries.clear();
        emit finished(m_verdict);
        return;
    }
    m_verdict.entries.insert(file.name, *entry);
    ++m_checked;
    emit progressed(m_checked, total());
    if (m_checked == total()) {
        m_over = true;
        emit finished(m_verdict);
        return;
    }
    startNext();
}
