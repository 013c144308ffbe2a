// The album room's notice names and the class-registry names of its screens. Other rooms include
// this header, never a screen header, to post an album notice or open an album screen.
#pragma once

#include <QLatin1String>

namespace albumnames {

// The album list changed in place: the home tiles refill themselves.
inline constexpr QLatin1String NOTIFICATION_RELOAD_ALBUM{"NOTIFICATION_RELOAD_ALBUM"};
// The photos of the browsed album changed: the browser re-reads them.
inline constexpr QLatin1String NOTIFICATION_RELOAD_PHOTOS{"NOTIFICATION_RELOAD_PHOTOS"};
// Every grid row clears its photo selection frame.
inline constexpr QLatin1String NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL{
    "NOTIFICATION_GRIDSTYLE_ALBUM_UNSELECT_ALL"};

inline constexpr QLatin1String kAlbumImageBrowserController{"AlbumImageBrowserController"};
inline constexpr QLatin1String kAlbumFolderSortController{"AlbumFolderSortController"};
inline constexpr QLatin1String kAlbumFolderEditInfoController{"AlbumFolderEditInfoController"};
inline constexpr QLatin1String kAlbumSelectController{"AlbumSelectController"};
inline constexpr QLatin1String kPubEntranceViewController{"PubEntranceViewController"};

}  // namespace albumnames
