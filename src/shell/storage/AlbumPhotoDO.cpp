#include "shell/storage/AlbumPhotoDO.h"

#include <QDir>

#include <cmath>

#include "platform/core/Sandbox.h"

namespace {

// The day folder is named by the leading "yyyy-MM-dd" of the creation date text.
constexpr qsizetype kDayFolderLength = 10;

// Only digits and hyphens name a day folder: a date text from outside (a peer's upload) must not
// lead a path out of the library.
bool isDayFolderText(const QString& date) {
    if (date.size() < kDayFolderLength) {
        return false;
    }
    for (qsizetype i = 0; i < kDayFolderLength; ++i) {
        const QChar c = date.at(i);
        if (!c.isDigit() && c != QLatin1Char('-')) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString AlbumPhotoDO::getPhotoFolder() const {
    const QString date = isDayFolderText(m_pCreateDate) ? m_pCreateDate : currentDateText();
    // Eight digits is the minimum width, not a limit: larger keys keep all their digits.
    const QString photoFolder = QStringLiteral("P%1").arg(m_pID, 8, 10, QLatin1Char('0'));
    // Not PublicFileManager::rootPath: that creates the library folder, and paths create nothing.
    return QDir(platform::Sandbox::documentsPath())
        .filePath(QStringLiteral("library/%1/%2").arg(date.left(kDayFolderLength), photoFolder));
}

QString AlbumPhotoDO::getModifyImagePath() const {
    return QDir(getPhotoFolder()).filePath(QStringLiteral("modify.jpg"));
}

QString AlbumPhotoDO::getPreviewImagePath() const {
    return QDir(getPhotoFolder()).filePath(QStringLiteral("preview.jpg"));
}

QString AlbumPhotoDO::getIconImagePath() const {
    return QDir(getPhotoFolder()).filePath(QStringLiteral("icon.jpg"));
}

QString AlbumPhotoDO::getOriginImagePath() const {
    return QDir(getPhotoFolder()).filePath(QStringLiteral("origin.jpg"));
}

std::shared_ptr<AlbumPhotoDO> AlbumPhotoDO::copy() const {
    auto photo = std::make_shared<AlbumPhotoDO>(*this);
    photo->m_isTemp = false;
    return photo;
}

std::optional<double> AlbumPhotoDO::coordinateValue(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool AlbumPhotoDO::hasLocation() const {
    const std::optional<double> latitude = coordinateValue(m_platitude);
    const std::optional<double> longitude = coordinateValue(m_plongitude);
    return latitude && longitude && *latitude != kNoLocationValue && *longitude != kNoLocationValue;
}

QString AlbumPhotoDO::dateText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}
