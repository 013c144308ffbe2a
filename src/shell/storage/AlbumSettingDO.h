// The defaults given to new albums: photo order and layout. Both live in user defaults and are
// read at each access, so every instance sees the settings screen's latest choice.
// Main thread only.
#pragma once

#include <QString>

#include <optional>

class AlbumSettingDO {
public:
    static constexpr QLatin1String kAlbumSortTypeKey{"SETTING_KEY_ALBUM_SORT_TYPE"};
    static constexpr QLatin1String kAlbumViewStyleKey{"SETTING_KEY_ALBUM_VIEW_STYLE"};

    // 0 title, 1 date created, 2 date modified, 3 star rating; absent reads 0.
    qint64 albumSortType() const;
    void setAlbumSortType(qint64 albumSortType);
    // 0 grid, 1 list; absent reads 0.
    qint64 albumViewStyle() const;
    void setAlbumViewStyle(qint64 albumViewStyle);

    // The localised name of a sort type or view style; std::nullopt for a value that names none.
    static std::optional<QString> titleForAlbumSortType(qint64 albumSortType);
    static std::optional<QString> titleForAlbumViewStyle(qint64 albumViewStyle);
};
