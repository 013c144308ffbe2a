// How much the open picture route may keep on disk: the pictures peers sent into the upload
// folder (D2D_Files/tmp) that still lie there, not yet taken in or deleted by the device-link
// manager, plus the uploads under way. Anyone on the network may send pictures without a
// password, so this bounds what they can fill.
//
// An upload's reservation follows the bytes that arrive: it is opened when the head announces the
// body (refused when that length could not fit now), and grows by each piece before the piece is
// written, so a client that announces much and sends little holds only what it sent. What one
// client address holds, its uploads under way and the pictures it sent that still wait, stays
// within the share per address, so no address can take the budget from the others. When an upload
// ends, the reservation moves the finished file into place and counts it instead (a file it
// replaces no longer counts), or is given back by its destructor, on every other path. Files of the
// folder count in whole blocks of kBlockBytes, so many tiny files cannot slip through. Files that
// others remove are noticed by counting the folder again, which happens only when the budget looks
// full, at most every kRecountInterval. Any thread.
//
//     auto reservation = budget->reserve(contentLength, clientAddress);
//     if (!reservation) answer 507;
//     for each piece: if (!reservation->grow(piece.size())) answer 507; else write it;
//     then: error = reservation->keepAs(partialPath, path);
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <limits>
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

    // Room one upload holds until it ends: the bytes of it that arrived.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation();

        // Holds `bytes` more; false (nothing more held) when the budget or the address's share
        // cannot hold them.
        [[nodiscard]] bool grow(qint64 bytes);
        qint64 bytes() const { return m_bytes; }

        // Renames the finished upload to `path` (replacing what is there), which then counts
        // instead of the reservation; the reservation ends either way. The rename's error, if any.
        [[nodiscard]] std::error_code keepAs(const QString& partialPath, const QString& path);

    private:
        friend class D2DUploadBudget;
        Reservation(std::shared_ptr<D2DUploadBudget> budget, QHostAddress address);

        std::shared_ptr<D2DUploadBudget> m_budget;
        QHostAddress m_address;
        qint64 m_bytes = 0;
    };

    // Counts what `folder` holds now and removes the partial files an earlier run left behind.
    // One address holds at most `sharePerAddress` (its uploads under way and its kept files).
    // Make it with std::make_shared: reservations keep it alive.
    D2DUploadBudget(QString folder, qint64 limit,
                    qint64 sharePerAddress = std::numeric_limits<qint64>::max());

    // An empty reservation for an upload from `address` that announced `expected` bytes; nothing
    // when they could not fit now, in the budget or in the address's share.
    [[nodiscard]] std::optional<Reservation> reserve(qint64 expected,
                                                     const QHostAddress& address = {});

    // What counts now: kept files and reservations.
    [[nodiscard]] qint64 used() const;
    // What `address` holds: its uploads under way and the files they left that are still there
    // (as far as the last count of the folder knows).
    [[nodiscard]] qint64 heldBy(const QHostAddress& address) const;
    qint64 limit() const { return m_limit; }

    // The bytes a file of `size` counts for.
    [[nodiscard]] static qint64 charge(qint64 size);

private:
    struct KeptFile {
        QHostAddress address;
        qint64 charged = 0;
    };

    // Whether `bytes` more fit the budget and the share of `address` (counting the folder again
    // when either looks full). Under the lock.
    bool fits(qint64 bytes, const QHostAddress& address);
    // The kept files in the folder, in charged bytes.
    qint64 countFolder(bool removePartial) const;
    // `address` holds `bytes` less. Under the lock.
    void unhold(const QHostAddress& address, qint64 bytes);
    void release(const QHostAddress& address, qint64 reserved);
    std::error_code moveIntoPlace(const QHostAddress& address, qint64 reserved,
                                  const QString& partialPath, const QString& path);

    const QString m_folder;
    const qint64 m_limit;
    const qint64 m_sharePerAddress;
    mutable std::mutex m_mutex;
    qint64 m_kept = 0;
    qint64 m_reserved = 0;
    QHash<QHostAddress, qint64> m_heldBy;  // addresses holding nothing are not kept
    QHash<QString, KeptFile> m_keptFiles;  // by path: the files uploads of this run left
    std::chrono::steady_clock::time_point m_counted;
};
