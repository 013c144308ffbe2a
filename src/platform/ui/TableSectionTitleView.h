// TableSectionTitleView: the header or footer a table makes from a section's title: in a plain
// table a translucent grey-blue bar with white bold lettering, in a grouped table dark slate
// lettering on the striped background (a footer's centred and wrapped).
#pragma once

#include "platform/ui/View.h"

namespace platform {

class TableSectionTitleView : public View {
    Q_OBJECT
public:
    enum class Kind { PlainHeader, PlainFooter, GroupedHeader, GroupedFooter };

    TableSectionTitleView(Kind kind, const QString& title, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    // The height a grouped footer needs for its wrapped title in a table of `tableWidth`.
    static qreal groupedFooterHeight(const QString& title, qreal tableWidth);

    QString displayedText() const override { return m_title; }
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    Kind m_kind;
    QString m_title;
};

}  // namespace platform
