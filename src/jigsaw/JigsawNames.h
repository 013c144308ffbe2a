// The class-registry names of the collage room's screens.
#pragma once

#include <QLatin1String>

namespace jigsawnames {

inline constexpr QLatin1String kPhotoJigsawViewController{"PhotoJigsawViewController"};

}  // namespace jigsawnames
