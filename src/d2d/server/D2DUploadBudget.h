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
// full, at most every kRecountInterval, or at once when the one that took them says so
// (forgetTakenAway: the device-link manager, once it moved a message's pictures into its store or
// removed them). A picture the manager takes in without asking anyone leaves its sender's share as
// soon as the manager has it (handOver), before its answer goes, so the sender's next picture finds
// the room its last one left.
//
// The disk under the folder keeps its floor of free space (DiskFloor): there the uploads under way
// count by the bytes they announced and have yet to send, so uploads running together cannot each
// find the disk as it was before the others wrote. An upload is refused at its head when its body
// would take the disk below the floor beside the others' rest, and stopped when, as it grows, the
// disk (which others fill too) no longer holds the rest of all of them. Any thread.
//
//     auto reservation = budget->reserve(contentLength, clientAddress);
//     if (!reservation) answer 507;
//     for each piece: if (!reservation->grow(piece.size())) answer 507; else write it;
//     then: error = reservation->keepAs(partialPath, path);
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

// What the uploads may leave free on the disk under the budget's folder.
struct D2DUploadDiskFloor {
    qint64 minFreeBytes = 0;  // 0: no floor
    // The disk's free bytes now, negative when unknown; the folder's own disk when not set.
    std::function<qint64()> freeBytes;
};

class D2DUploadBudget : public std::enable_shared_from_this<D2DUploadBudget> {
public:
    static constexpr qint64 kBlockBytes = 4096;
    static constexpr std::chrono::milliseconds kRecountInterval{250};
    // Uploads under way write into files with this prefix; they count by their reservations.
    static constexpr char kPartialFilePrefix[] = ".upload-";

    using DiskFloor = D2DUploadDiskFloor;
    // Why a reservation was refused.
    enum class Refusal { Budget, Disk };

    // Room one upload holds until it ends: the bytes of it that arrived.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation();

        // Holds `bytes` more; false (nothing more held) when the budget or the address's share
        // cannot hold them, or the disk would go below its floor.
        [[nodiscard]] bool grow(qint64 bytes);
        qint64 bytes() const { return m_bytes; }

        // Renames the finished upload to `path` (replacing what is there), which then counts
        // instead of the reservation; the reservation ends either way. The rename's error, if any.
        [[nodiscard]] std::error_code keepAs(const QString& partialPath, const QString& path);

    private:
        friend class D2DUploadBudget;
        Reservation(std::shared_ptr<D2DUploadBudget> budget, QHostAddress address,
                    qint64 announced);
        // The bytes announced and not yet arrived.
        qint64 toCome() const { return std::max<qint64>(0, m_announced - m_bytes); }

        std::shared_ptr<D2DUploadBudget> m_budget;
        QHostAddress m_address;
        qint64 m_announced = 0;
        qint64 m_bytes = 0;
    };

    // Counts what `folder` holds now and removes the partial files an earlier run left behind.
    // One address holds at most `sharePerAddress` (its uploads under way and its kept files).
    // Make it with std::make_shared: reservations keep it alive.
    D2DUploadBudget(QString folder, qint64 limit,
                    qint64 sharePerAddress = std::numeric_limits<qint64>::max(),
                    DiskFloor floor = {});

    // An empty reservation for an upload from `address` that announced `expected` bytes; nothing
    // (and why in `refusal`) when they could not fit now, in the budget, in the address's share,
    // or on the disk above its floor beside what the uploads under way still have to send.
    [[nodiscard]] std::optional<Reservation> reserve(qint64 expected,
                                                     const QHostAddress& address = {},
                                                     Refusal* refusal = nullptr);

    // The files uploads of this run left that are no longer in the folder (taken into the store or
    // removed) count no more, nor against their sender's share.
    void forgetTakenAway();
    // The kept file at `path` is about to be taken away (its message is taken without asking
    // anyone): it no longer counts against its sender's share, and against the budget only until
    // it has gone.
    void handOver(const QString& path);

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
        bool handedOver = false;  // no longer its sender's (handOver)
    };

    // Whether `bytes` more fit the budget and the share of `address` (counting the folder again
    // when either looks full). Under the lock.
    bool fits(qint64 bytes, const QHostAddress& address);
    // Forgets the kept files no longer there; the bytes they were charged. Under the lock.
    qint64 forgetGoneFiles();
    // The kept files in the folder, in charged bytes.
    qint64 countFolder(bool removePartial) const;
    // Whether the disk keeps its floor once `writing` bytes are written now and `toCome` more
    // are still announced. Under the lock.
    bool diskHolds(qint64 writing, qint64 toCome) const;
    // `address` holds `bytes` less. Under the lock.
    void unhold(const QHostAddress& address, qint64 bytes);
    // The file no longer counts against its sender's share. Under the lock.
    void unhold(KeptFile& file);
    // The reservation ended: its bytes and what it announced and never sent count no more.
    void release(const Reservation& reservation);
    std::error_code moveIntoPlace(const Reservation& reservation, const QString& partialPath,
                                  const QString& path);

    const QString m_folder;
    const qint64 m_limit;
    const qint64 m_sharePerAddress;
    const DiskFloor m_floor;
    mutable std::mutex m_mutex;
    qint64 m_kept = 0;
    qint64 m_reserved = 0;
    qint64 m_toCome = 0;                   // announced by the uploads under way and not yet arrived
    QHash<QHostAddress, qint64> m_heldBy;  // addresses holding nothing are not kept
    QHash<QString, KeptFile> m_keptFiles;  // by path: the files uploads of this run left
    std::chrono::steady_clock::time_point m_counted;
};
