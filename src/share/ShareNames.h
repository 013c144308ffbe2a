// The class-registry names of the share room's screens and sharers. A sharer's class name is
// also its identifier in the user defaults, so each is spelled here only.
#pragma once

#include <QLatin1String>

namespace sharenames {

inline constexpr QLatin1String kPubExportViewController{"PubExportViewController"};
inline constexpr QLatin1String kPubShareController{"PubShareController"};

inline constexpr QLatin1String kPstQuivra{"PstQuivra"};
inline constexpr QLatin1String kPstFacebook{"PstFacebook"};
inline constexpr QLatin1String kPstTwitter{"PstTwitter"};
inline constexpr QLatin1String kPstTumblr{"PstTumblr"};
inline constexpr QLatin1String kPstFlickr{"PstFlickr"};
inline constexpr QLatin1String kPstKaixin{"PstKaixin"};
inline constexpr QLatin1String kPstRenren{"PstRenren"};
inline constexpr QLatin1String kPstSinaWeibo{"PstSinaWeibo"};
inline constexpr QLatin1String kPstQQ{"PstQQ"};
inline constexpr QLatin1String kPst163{"Pst163"};

}  // namespace sharenames
