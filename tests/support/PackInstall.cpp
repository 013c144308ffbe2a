/*
 * Runs an RpkResourceInstaller on a shared copy of the item, blocks in a nested wait until the
 * installer reports finished, then copies the path the installer set back onto the caller's item.
 */
#include "support/PackInstall.h"

#include <memory>

#include "download/store/DownloadItemDO.h"
#include "platform/core/NestedWait.h"

namespace testsupport {

RpkResourceInstaller::Result installDownloadedItem(DownloadItemDO& item, const QByteArray& body) {
    auto installing = std::make_shared<DownloadItemDO>(item);
    RpkResourceInstaller installer(installing, body);
    // Stays a failure saying "cut short" when the wait ends before finished is emitted.
    RpkResourceInstaller::Result result{false, QStringLiteral("cut short")};
    platform::NestedWait over;
    QObject::connect(&installer, &RpkResourceInstaller::finished, &installer,
                     [&result, &over](const RpkResourceInstaller::Result& outcome) {
                         result = outcome;
                         over.finish();
                     });
    installer.start();
    over.waitWithoutInput();
    item.setPath(installing->path());
    return result;
}

}  // namespace testsupport
