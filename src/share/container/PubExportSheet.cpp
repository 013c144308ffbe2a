/*
 * Creates the export sheet from its registered class name, gives it the opener's data source and
 * delegate, and shows it over the opener through the shared modal presenter without animation.
 */
#include "share/container/PubExportSheet.h"

#include "platform/core/ClassRegistry.h"
#include "share/ShareNames.h"
#include "share/container/PubExportViewController.h"
#include "shell/widgets/PubPresentModalMng.h"

using namespace platform;

bool PubExportSheet::present(ViewController* opener, PubExportViewControllerDatasource* datasource,
                             PubExportViewControllerDelegate* delegate) {
    auto* sheet =
        ClassRegistry::create<PubExportViewController>(sharenames::kPubExportViewController);
    // When no sheet class is registered, nothing is shown and the caller gets false.
    if (!sheet) {
        return false;
    }
    sheet->setDatasource(datasource);
    sheet->setDelegate(delegate);
    PubPresentModalMng::sharedPubPresentModalMng().persentControllerOnControllerWithAnimation(
        sheet, opener, PubPresentModalMngAnimType_None);
    return true;
}
