// Installs a downloaded resource as the application does (RpkResourceInstaller) and waits for the
// end with the run loop turning, input held back, for tests with nothing to do meanwhile. A wait
// cut short by quitting fails. On success the item's path is set, as the installer sets it.
#pragma once

#include <QByteArray>

#include "download/install/RpkResourceInstaller.h"

class DownloadItemDO;

namespace testsupport {

[[nodiscard]] RpkResourceInstaller::Result installDownloadedItem(DownloadItemDO& item,
                                                                 const QByteArray& body);

}  // namespace testsupport
