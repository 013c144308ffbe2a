// PgvScrollView: the page view of the photo viewer, one photo a page. A page is as large as the
// view's frame (the window is always portrait here, so the landscape swap of width and height
// never applies); each page view gets the size its data source gives for it, centred in the
// page, or the whole page when the data source gives no size or one with a zero side.
#pragma once

#include "platform/ui/PageScrollView.h"

namespace platform {

class PgvScrollView : public PageScrollView {
    Q_OBJECT
public:
    explicit PgvScrollView(const QRectF& frame = {}, QObject* parent = nullptr);

    QSizeF pageSize() const override;
    QRectF frameForPageAtIndex(int index) override;
};

}  // namespace platform
