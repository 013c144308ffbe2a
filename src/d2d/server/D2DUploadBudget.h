// How much the open picture route may keep on disk: the pictures peers sent into the upload
// folder (D2D_Files/tmp) that still lie there, not yet taken in or deleted by the device-link
// manager, plus the uploads under way. Anyone on the network may send pictures without a
// password, so this bounds what they can fill.
//
// An upload reserves its whole request body before a byte is written and is refused when that
// does not fit; when it ends, the reservation moves the finished file into place and counts it
// instead (a file it replaces no longer counts), or is given back by its destructor, on every
// other path. Files of the folder count in whole blocks of
// kBlockBytes, so many tiny files cannot slip through. Files that others remove are noticed by
// counting the folder again, which happens only when the budget looks full, at most every
// kRecountInterval. Any thread.
//
//     auto reservation = budget->reserve(contentLength);
//     if (!reservation) answer 507;
//     ... write the partial file, then: error = reservation->keepAs(partialPath, path);
#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

class D2DUploadBudget : public std::enable_shared_from_this<D2DUploadBudget> {
public:
    static constexpr qint64 kBlockBytes = 4096;
    static constexpr std::chrono::milliseconds kRecountInterval{250};
    // Uploads under way write into files with this prefix; they count by their reservations.
    static constexpr char kPartialFilePrefix[] = ".upload-";

    // Room one upload holds until it ends.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation();

        // Renames the finished upload to `path` (replacing what is there), which then counts
        // instead of the reservation; the reservation ends either way. The rename's error, if any.
        [[nodiscard]] std::error_code keepAs(const QString& partialPath, const QString& path);

    private:
        friend class D2DUploadBudget;
        Reservation(std::shared_ptr<D2DUploadBudget> budget, qint64 bytes);

        std::shared_ptr<D2DUploadBudget> m_budget;
        qint64 m_bytes = 0;
    };

    // Counts what `folder` holds now and removes the partial files an earlier run left behind.
    // Make it with std::make_shared: reservations keep it alive.
    D2DUploadBudget(QString folder, qint64 limit);

    // Room for an upload of at most `bytes`; nothing when the budget cannot hold it.
    [[nodiscard]] std::optional<Reservation> reserve(qint64 bytes);

    // What counts now: kept files and reservations.
    [[nodiscard]] qint64 used() const;
    qint64 limit() const { return m_limit; }

    // The bytes a file of `size` counts for.
    [[nodiscard]] static qint64 charge(qint64 size);

private:
    // The kept files in the folder, in charged bytes.
    qint64 countFolder(bool removePartial) const;
    void release(qint64 reserved);
    std::error_code moveIntoPlace(qint64 reserved, const QString& partialPath, const QString& path);

    const QString m_folder;
    const qint64 m_limit;
    mutable std::mutex m_mutex;
    qint64 m_kept = 0;
    qint64 m_reserved = 0;
    std::chrono::steady_clock::time_point m_counted;
};
