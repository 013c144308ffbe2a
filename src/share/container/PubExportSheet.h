// PubExportSheet: opens the export sheet from another screen. The sheet is made by class name
// through the class registry (ShareContainerScreens registers it), so openers depend on this
// header and the sheet's two interfaces only.
#pragma once

#include "share/container/PubExportViewControllerDatasource.h"
#include "share/container/PubExportViewControllerDelegate.h"

namespace platform {
class ViewController;
}

class PubExportSheet {
public:
    PubExportSheet() = delete;

    // Presents the sheet over `opener`, which serves as its data source and delegate; true when
    // it was shown. A missing sheet class logs "Not available yet: PubExportViewController".
    template <typename Opener>
    static bool present(Opener* opener) {
        return present(opener, opener, opener);
    }
    static bool present(platform::ViewController* opener,
                        PubExportViewControllerDatasource* datasource,
                        PubExportViewControllerDelegate* delegate);
};
