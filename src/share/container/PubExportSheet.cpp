#include "share/container/PubExportSheet.h"

#include <QMetaObject>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"
#include "share/ShareNames.h"
#include "shell/widgets/PubPresentModalMng.h"

using namespace platform;

bool PubExportSheet::present(ViewController* opener, PubExportViewControllerDatasource* datasource,
                             PubExportViewControllerDelegate* delegate) {
    auto* sheet = ClassRegistry::create<ViewController>(sharenames::kPubExportViewController);
    if (!sheet) {
        return false;
    }
    const bool handedOver =
        QMetaObject::invokeMethod(sheet, "setDatasource", Qt::DirectConnection,
                                  Q_ARG(PubExportViewControllerDatasource*, datasource)) &&
        QMetaObject::invokeMethod(sheet, "setDelegate", Qt::DirectConnection,
                                  Q_ARG(PubExportViewControllerDelegate*, delegate));
    if (!handedOver) {
        log(QStringLiteral("Error: the export sheet takes no data source"));
        delete sheet;
        return false;
    }
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, opener, PubPresentModalMngAnimType_None);
    return true;
}
