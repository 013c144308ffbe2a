// TableCellControl: the small drawn parts of a table cell: the accessories (disclosure
// indicator, detail disclosure button, checkmark), the editing circles (delete, insert), the
// reorder handle and the red Delete confirmation button.
//
// The circles and buttons take taps (TouchUpInside, as any control). The indicator, the
// checkmark and the reorder handle pass their touches on to the cell (and so to the table,
// which selects the row or drags it by the handle).
#pragma once

#include "platform/ui/Control.h"

namespace platform {

class TableCellControl : public Control {
    Q_OBJECT
public:
    enum class Kind {
        DisclosureIndicator,
        DetailDisclosureButton,
        Checkmark,
        DeleteCircle,
        InsertCircle,
        ReorderHandle,
        DeleteConfirmation,
    };

    explicit TableCellControl(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    static QSizeF sizeForKind(Kind kind);
    bool takesTaps() const;

    // The confirmation button's title.
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // A delete circle turns its bar upright while its row asks for confirmation.
    bool isActive() const { return m_active; }
    void setActive(bool active);

    QString displayedText() const override { return m_title; }
    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    void drawCircle(QPainter& painter, const QColor& top, const QColor& bottom) const;

    Kind m_kind;
    QString m_title;
    bool m_active = false;
};

}  // namespace platform
