// The class-registry names of the collage room's screens.
#pragma once

#include <QLatin1String>

namespace jigsawnames {

inline constexpr QLatin1String kPhotoJigsawViewController{"PhotoJigsawViewController"};
inline constexpr QLatin1String kPJBgImageListViewController{"PJBgImageListViewController"};
inline constexpr QLatin1String kPJPubSettingVersionsController{"PJPubSettingVersionsController"};

}  // namespace jigsawnames
