/*
 * Keeps the album sort type and view style in the standard user defaults under the header's keys,
 * reading or writing them on each call. It maps an index to a localised title through two fixed
 * tables of localisation keys.
 */
#include "shell/storage/AlbumSettingDO.h"

#include <array>

#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"

namespace {

// Index order matches the header: 0 title, 1 date created, 2 date modified, 3 star.
constexpr std::array<const char*, 4> kSortTypeTitles = {"Title", "Date Created", "Date Modified",
                                                        "Star"};
constexpr std::array<const char*, 2> kViewStyleTitles = {"Grid Style", "List Style"};

template <std::size_t N>
std::optional<QString> titleAt(const std::array<const char*, N>& keys, qint64 index) {
    // N is cast to qint64 so the comparison stays signed. For sort types, -1 or 4 gives nullopt
    // and 0–3 give a title.
    if (index < 0 || index >= static_cast<qint64>(N)) {
        return std::nullopt;
    }
    return platform::localizedString(QString::fromLatin1(keys[static_cast<std::size_t>(index)]));
}

}  // namespace

qint64 AlbumSettingDO::albumSortType() const {
    return platform::UserDefaults::standard().integerForKey(kAlbumSortTypeKey);
}

void AlbumSettingDO::setAlbumSortType(qint64 albumSortType) {
    platform::UserDefaults::standard().setIntegerForKey(albumSortType, kAlbumSortTypeKey);
}

qint64 AlbumSettingDO::albumViewStyle() const {
    return platform::UserDefaults::standard().integerForKey(kAlbumViewStyleKey);
}

void AlbumSettingDO::setAlbumViewStyle(qint64 albumViewStyle) {
    platform::UserDefaults::standard().setIntegerForKey(albumViewStyle, kAlbumViewStyleKey);
}

std::optional<QString> AlbumSettingDO::titleForAlbumSortType(qint64 albumSortType) {
    return titleAt(kSortTypeTitles, albumSortType);
}

std::optional<QString> AlbumSettingDO::titleForAlbumViewStyle(qint64 albumViewStyle) {
    return titleAt(kViewStyleTitles, albumViewStyle);
}
