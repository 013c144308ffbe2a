// The peer browser the application uses: a D2DBonjourBrowser whose list is the two-segment peer
// list "BonjourListViewController", made through the class registry. Until that screen exists the
// plain device-link list stands in (and "Not available yet" is logged). Main thread only.
#pragma once

#include "d2d/screens/D2DBonjourBrowser.h"

class AlbumBonjourBrowser : public D2DBonjourBrowser {
    Q_OBJECT
public:
    using D2DBonjourBrowser::D2DBonjourBrowser;

protected:
    D2DBrowserViewController* makeList() override;
};
