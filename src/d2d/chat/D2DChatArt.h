// The chat screens' pictures of the current theme ("D2D/dt" and the like). Main thread only.
#pragma once

#include <QImage>

#include "shell/theme/PublicStyleManager.h"

[[nodiscard]] inline QImage d2dChatArt(const char* name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(QString::fromLatin1(name));
}
