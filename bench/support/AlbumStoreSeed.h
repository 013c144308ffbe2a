// A library the size a heavy user reaches, filed into the sandbox's album store with the store's
// own statements: albums with mixed sort orders and photos with dates, places, tags, stars and
// descriptions, so loads, sorts and searches have real work to do.
#pragma once

namespace benchsupport {

inline constexpr int kSeedAlbumCount = 24;
inline constexpr int kSeedPhotoCount = 5000;

enum class SeedFiles {
    None,        // rows only: enough for what reads the database alone
    Renditions,  // every photo's folder with its working file, preview and icon, as filing
                 // leaves them (what a launch checks and the home screen's covers show)
};

// Seeds and opens the sandbox's database and fills it in one transaction; photos go round the
// albums in turn. Does nothing (and succeeds) when the store already holds photos.
[[nodiscard]] bool seedAlbumStore(int albumCount = kSeedAlbumCount,
                                  int photoCount = kSeedPhotoCount,
                                  SeedFiles files = SeedFiles::None);

}  // namespace benchsupport
