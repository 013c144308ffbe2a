/*
 * Keeps the counts of the upload budget under one mutex: m_kept for finished files, m_reserved for
 * bytes that arrived, m_toCome for bytes announced but not yet sent, and m_heldBy for each
 * address. reserve adds a new upload's announcement to m_toCome, and grow moves each arriving
 * piece from it into m_reserved and the sender's share. The reservation then ends in one of two
 * ways: moveIntoPlace turns it into a kept file charged in whole blocks, or release removes what
 * it held. Each Reservation owns a shared_ptr to the budget, so the budget lives as long as any
 * upload.
 */
#include "d2d/server/D2DUploadBudget.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The free bytes of the disk holding `folder` (or its nearest existing parent); -1 when unknown.
qint64 freeBytesAt(const QString& folder) {
    // Asked of the folder itself first: it is there during every upload, and this runs for each
    // piece of one.
    fs::path existing(QFile::encodeName(folder).toStdString());
    // Walks up the path until a part of it exists; for example, when a/b/tmp is missing it tries
    // a/b, then a.
    for (;;) {
        std::error_code error;
        const fs::space_info space = fs::space(existing, error);
        if (!error) {
            return qint64(space.available);
        }
        const bool absent =
            error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
        // Any other error, or a path with nothing left to strip, gives -1, and diskHolds never
        // refuses on that.
        if (!absent || !existing.has_relative_path()) {
            return -1;
        }
        existing = existing.parent_path();
    }
}

}  // namespace

D2DUploadBudget::Reservation::Reservation(std::shared_ptr<D2DUploadBudget> budget,
                                          QHostAddress address, qint64 announced)
    : m_budget(std::move(budget)), m_address(std::move(address)), m_announced(announced) {}

// A moved-from shared_ptr is null, so the old reservation's destructor releases nothing and the
// counts are released once, by the new owner.
D2DUploadBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_budget(std::move(other.m_budget)),
      m_address(std::move(other.m_address)),
      m_announced(other.m_announced),
      m_bytes(other.m_bytes) {}

D2DUploadBudget::Reservation& D2DUploadBudget::Reservation::operator=(
    Reservation&& other) noexcept {
    // Releases what this reservation held before taking over the other's, so the budget counts the
    // old upload no more and the new one exactly once.
    if (this != &other) {
        if (m_budget) {
            m_budget->release(*this);
        }
        m_budget = std::move(other.m_budget);
        m_address = std::move(other.m_address);
        m_announced = other.m_announced;
        m_bytes = other.m_bytes;
    }
    return *this;
}

D2DUploadBudget::Reservation::~Reservation() {
    if (m_budget) {
        m_budget->release(*this);
    }
}

bool D2DUploadBudget::Reservation::grow(qint64 bytes) {
    // A moved-from or already kept reservation has no budget and holds nothing more; a negative
    // size is refused.
    if (!m_budget || bytes < 0) {
        return false;
    }
    D2DUploadBudget& budget = *m_budget;
    const std::lock_guard lock(budget.m_mutex);
    // What arrives was counted against the disk as announced; only bytes beyond it are new there.
    const qint64 announcedPart = std::min(bytes, toCome());
    // Example: 1000 announced, 600 arrived, so 400 are to come; a 500-byte piece takes 400 off
    // m_toCome, and the disk must hold all 500 written now plus what the other uploads still
    // announce.
    if (!budget.fits(bytes, m_address) ||
        !budget.diskHolds(bytes, budget.m_toCome - announcedPart)) {
        return false;
    }
    // Counters change only after both checks pass, so a refused piece leaves the budget as it was.
    budget.m_toCome -= announcedPart;
    budget.m_reserved += bytes;
    budget.m_heldBy[m_address] += bytes;
    m_bytes += bytes;
    return true;
}

std::error_code D2DUploadBudget::Reservation::keepAs(const QString& partialPath,
                                                     const QString& path) {
    if (!m_budget) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // moveIntoPlace releases the counts itself, so the budget is dropped here, keeping the
    // destructor from releasing them a second time whether or not the rename worked.
    const std::error_code error = m_budget->moveIntoPlace(*this, partialPath, path);
    m_budget.reset();
    return error;
}

D2DUploadBudget::D2DUploadBudget(QString folder, qint64 limit, qint64 sharePerAddress,
                                 DiskFloor floor)
    : m_folder(std::move(folder)),
      m_limit(limit),
      m_sharePerAddress(sharePerAddress),
      m_floor(std::move(floor)) {
    // Partial files an earlier run left are deleted and not counted; the finished files already
    // there count in m_kept but against no address, since m_keptFiles starts empty.
    m_kept = countFolder(true);
    m_counted = std::chrono::steady_clock::now();
}

std::optional<D2DUploadBudget::Reservation> D2DUploadBudget::reserve(qint64 expected,
                                                                     const QHostAddress& address,
                                                                     Refusal* refusal) {
    const auto refuse = [refusal](Refusal why) {
        if (refusal) {
            *refusal = why;
        }
        return std::nullopt;
    };
    // A negative length is refused as over budget before the lock is taken.
    if (expected < 0) {
        return refuse(Refusal::Budget);
    }
    const std::lock_guard lock(m_mutex);
    if (!fits(expected, address)) {
        return refuse(Refusal::Budget);
    }
    // Nothing is written yet, so the check covers only what all uploads under way still announce,
    // plus this one.
    if (!diskHolds(0, m_toCome + expected)) {
        return refuse(Refusal::Disk);
    }
    // The reservation starts holding zero bytes; only m_toCome grows until pieces arrive.
    m_toCome += expected;
    return Reservation(shared_from_this(), address, expected);
}

bool D2DUploadBudget::fits(qint64 bytes, const QHostAddress& address) {
    const auto within = [&] {
        // Example: with a 64 MiB share and 60 MiB held by the address, 5 MiB more fails even when
        // the total budget has room.
        return m_heldBy.value(address) + bytes <= m_sharePerAddress &&
               m_kept + m_reserved + bytes <= m_limit;
    };
    if (within()) {
        return true;
    }
    // Files may have been taken away since the last count; look again, but not on every request
    // of a client that keeps knocking on a full budget.
    const auto now = std::chrono::steady_clock::now();
    // Within 250 ms of the last count a miss stays a miss, without reading the disk.
    if (now - m_counted < kRecountInterval) {
        return false;
    }
    m_counted = now;
    // Partial files are left alone here because the uploads under way count through their
    // reservations.
    m_kept = countFolder(false);
    // The forgotten bytes are not subtracted, since m_kept was just counted from the folder
    // itself.
    static_cast<void>(forgetGoneFiles());
    return within();
}

void D2DUploadBudget::forgetTakenAway() {
    const std::lock_guard lock(m_mutex);
    // m_kept is not counted again here, so the charges of the gone files come off it, clamped so
    // it never drops below 0.
    m_kept = std::max<qint64>(0, m_kept - forgetGoneFiles());
}

void D2DUploadBudget::handOver(const QString& path) {
    const std::lock_guard lock(m_mutex);
    // A path that is not among this run's kept files changes nothing.
    if (const auto file = m_keptFiles.find(path); file != m_keptFiles.end()) {
        unhold(*file);
    }
}

void D2DUploadBudget::unhold(KeptFile& file) {
    // handedOver keeps a file from leaving its sender's share twice, for example after handOver
    // and then forgetGoneFiles.
    if (!file.handedOver) {
        file.handedOver = true;
        unhold(file.address, file.charged);
    }
}

qint64 D2DUploadBudget::forgetGoneFiles() {
    qint64 forgotten = 0;
    for (auto file = m_keptFiles.begin(); file != m_keptFiles.end();) {
        std::error_code error;
        // exists returns false on an error as well, so a file that cannot be checked is forgotten
        // as gone.
        if (fs::exists(fs::path(QFile::encodeName(file.key()).toStdString()), error)) {
            ++file;
            continue;
        }
        unhold(*file);
        forgotten += file->charged;
        file = m_keptFiles.erase(file);
    }
    return forgotten;
}

bool D2DUploadBudget::diskHolds(qint64 writing, qint64 toCome) const {
    // With no floor set, the disk is never asked.
    if (m_floor.minFreeBytes <= 0) {
        return true;
    }
    const qint64 free = m_floor.freeBytes ? m_floor.freeBytes() : freeBytesAt(m_folder);
    // An unknown (negative) free size never refuses. Example: 1000 MiB free, 10 written now and
    // 800 to come leaves 190, which is below a 256 floor, so it is refused.
    return free < 0 || free - writing - toCome >= m_floor.minFreeBytes;
}

qint64 D2DUploadBudget::used() const {
    const std::lock_guard lock(m_mutex);
    return m_kept + m_reserved;
}

qint64 D2DUploadBudget::heldBy(const QHostAddress& address) const {
    const std::lock_guard lock(m_mutex);
    return m_heldBy.value(address);
}

qint64 D2DUploadBudget::charge(qint64 size) {
    // Rounds up to whole 4096-byte blocks, at least one: 0 bytes counts as 4096, 4097 bytes as
    // 8192.
    return std::max<qint64>(1, (size + kBlockBytes - 1) / kBlockBytes) * kBlockBytes;
}

qint64 D2DUploadBudget::countFolder(bool removePartial) const {
    qint64 total = 0;
    std::error_code error;
    const fs::path root(QFile::encodeName(m_folder).toStdString());
    // With the error_code overloads nothing throws; an error while opening or advancing the
    // iterator ends the count with what was summed so far.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        // Prefixed files are uploads under way (or ones a crash left behind), so they never count
        // as kept.
        if (std::string_view(name).starts_with(kPartialFilePrefix)) {
            if (removePartial) {
                fs::remove(it->path(), entryError);
            }
            continue;
        }
        const auto size = it->file_size(entryError);
        if (!entryError) {
            total += charge(qint64(size));
        }
    }
    return total;
}

void D2DUploadBudget::unhold(const QHostAddress& address, qint64 bytes) {
    const auto held = m_heldBy.find(address);
    // An address that reaches 0 or below is erased, so m_heldBy lists only addresses that hold
    // something; an unknown address is ignored.
    if (held != m_heldBy.end() && (*held -= bytes) <= 0) {
        m_heldBy.erase(held);
    }
}

void D2DUploadBudget::release(const Reservation& reservation) {
    const std::lock_guard lock(m_mutex);
    // toCome() is the announced part that never arrived, so an upload cut short stops counting
    // against the disk.
    m_toCome -= reservation.toCome();
    m_reserved -= reservation.m_bytes;
    unhold(reservation.m_address, reservation.m_bytes);
}

std::error_code D2DUploadBudget::moveIntoPlace(const Reservation& reservation,
                                               const QString& partialPath, const QString& path) {
    const fs::path from(QFile::encodeName(partialPath).toStdString());
    const fs::path to(QFile::encodeName(path).toStdString());
    const QHostAddress& address = reservation.m_address;
    // Under the lock, so a count of the folder sees the file either before or after, never both.
    const std::lock_guard lock(m_mutex);
    // The reservation's counts come off first, so after either error return below the upload no
    // longer counts anywhere.
    m_toCome -= reservation.toCome();
    m_reserved -= reservation.m_bytes;
    unhold(address, reservation.m_bytes);
    std::error_code error;
    const auto size = fs::file_size(from, error);
    if (error) {
        return error;
    }
    qint64 replaced = 0;
    // A file already at the target is charged so that its replacement can be taken off m_kept; if
    // the check fails, replaced stays 0.
    if (std::error_code absent; fs::is_regular_file(to, absent)) {
        replaced = charge(qint64(fs::file_size(to, absent)));
    }
    fs::rename(from, to, error);
    if (error) {
        return error;
    }
    const qint64 charged = charge(qint64(size));
    // Example: a 5000-byte file that replaces a 100-byte one adds 8192 - 4096 = 4096 to m_kept.
    m_kept = std::max<qint64>(0, m_kept + charged - replaced);
    // The file stays its sender's until it is taken away (noticed by a count of the folder).
    if (const auto before = m_keptFiles.find(path); before != m_keptFiles.end()) {
        unhold(*before);
        m_keptFiles.erase(before);
    }
    m_keptFiles.insert(path, KeptFile{address, charged});
    m_heldBy[address] += charged;
    return {};
}
