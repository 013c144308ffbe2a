// Names the shell declares for every room: notices posted from the shell's own screens and the
// class-registry names of screens that the shell opens or that the composition root registers.
// Users include this header instead of spelling the text again; a typo would silently break a
// reload.
#pragma once

#include <QLatin1String>

namespace shellnames {

// The album list changed (albums added, removed, locked or renamed): the home screen re-reads it.
inline constexpr QLatin1String NOTIFICATION_RELOAD_HOME_ALBUMS{"NOTIFICATION_RELOAD_HOME_ALBUMS"};

// The settings screen.
inline constexpr QLatin1String kPubSettingController{"PubSettingController"};
// The share dialog for one picture, made by the share room (see ShareDialogOpener).
inline constexpr QLatin1String kSharedContainerTableViewController{
    "SharedContainerTableViewController"};

}  // namespace shellnames
