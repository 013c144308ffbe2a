// DLLoadMoreCell: the "Load more items..." row of the paged lists, with a small white spinner at
// its left that the list starts while the next page loads. Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/TableView.h"

namespace platform {
class ActivityIndicatorView;
}

class DLLoadMoreCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit DLLoadMoreCell(
        platform::TableViewCellStyle style = platform::TableViewCellStyle::Default,
        const QString& reuseIdentifier = {}, QObject* parent = nullptr);

    // Made and added to the content view on first access.
    platform::ActivityIndicatorView* indiView();

    void layoutSubviews() override;

private:
    QPointer<platform::ActivityIndicatorView> m_indiView;
};
