#include "d2d/server/D2DUploadBudget.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

D2DUploadBudget::Reservation::Reservation(std::shared_ptr<D2DUploadBudget> budget, qint64 bytes)
    : m_budget(std::move(budget)), m_bytes(bytes) {}

D2DUploadBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_budget(std::move(other.m_budget)), m_bytes(other.m_bytes) {}

D2DUploadBudget::Reservation& D2DUploadBudget::Reservation::operator=(
    Reservation&& other) noexcept {
    if (this != &other) {
        if (m_budget) {
            m_budget->release(m_bytes);
        }
        m_budget = std::move(other.m_budget);
        m_bytes = other.m_bytes;
    }
    return *this;
}

D2DUploadBudget::Reservation::~Reservation() {
    if (m_budget) {
        m_budget->release(m_bytes);
    }
}

std::error_code D2DUploadBudget::Reservation::keepAs(const QString& partialPath,
                                                     const QString& path) {
    if (!m_budget) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const std::error_code error = m_budget->moveIntoPlace(m_bytes, partialPath, path);
    m_budget.reset();
    return error;
}

D2DUploadBudget::D2DUploadBudget(QString folder, qint64 limit)
    : m_folder(std::move(folder)), m_limit(limit) {
    m_kept = countFolder(true);
    m_counted = std::chrono::steady_clock::now();
}

std::optional<D2DUploadBudget::Reservation> D2DUploadBudget::reserve(qint64 bytes) {
    if (bytes < 0) {
        return std::nullopt;
    }
    const std::lock_guard lock(m_mutex);
    if (m_kept + m_reserved + bytes > m_limit) {
        // Files may have been taken away since the last count; look again, but not on every
        // request of a client that keeps knocking on a full budget.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_counted < kRecountInterval) {
            return std::nullopt;
        }
        m_counted = now;
        m_kept = countFolder(false);
        if (m_kept + m_reserved + bytes > m_limit) {
            return std::nullopt;
        }
    }
    m_reserved += bytes;
    return Reservation(shared_from_this(), bytes);
}

qint64 D2DUploadBudget::used() const {
    const std::lock_guard lock(m_mutex);
    return m_kept + m_reserved;
}

qint64 D2DUploadBudget::charge(qint64 size) {
    return std::max<qint64>(1, (size + kBlockBytes - 1) / kBlockBytes) * kBlockBytes;
}

qint64 D2DUploadBudget::countFolder(bool removePartial) const {
    qint64 total = 0;
    std::error_code error;
    const fs::path root(QFile::encodeName(m_folder).toStdString());
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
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

void D2DUploadBudget::release(qint64 reserved) {
    const std::lock_guard lock(m_mutex);
    m_reserved -= reserved;
}

std::error_code D2DUploadBudget::moveIntoPlace(qint64 reserved, const QString& partialPath,
                                               const QString& path) {
    const fs::path from(QFile::encodeName(partialPath).toStdString());
    const fs::path to(QFile::encodeName(path).toStdString());
    // Under the lock, so a count of the folder sees the file either before or after, never both.
    const std::lock_guard lock(m_mutex);
    m_reserved -= reserved;
    std::error_code error;
    const auto size = fs::file_size(from, error);
    if (error) {
        return error;
    }
    qint64 replaced = 0;
    if (std::error_code absent; fs::is_regular_file(to, absent)) {
        replaced = charge(qint64(fs::file_size(to, absent)));
    }
    fs::rename(from, to, error);
    if (error) {
        return error;
    }
    m_kept = std::max<qint64>(0, m_kept + charge(qint64(size)) - replaced);
    return {};
}
