// AlertButton: one button of an alert view or an action sheet, drawn the phone's way: glossy
// outlined buttons on the alert's blue box (the cancel button darker), light rounded buttons on
// an action sheet (the destructive one red, the cancel one dark). It knows its button index, so
// helpers can find the button that stands for an index. Alerts and sheets make these.
//
// A title too wide for the button is drawn smaller, down to kMinimumTitleSize, before it is cut,
// as the phone's alert buttons do.
#pragma once

#include "platform/ui/Control.h"

namespace platform {

class Label;

class AlertButton : public Control {
    Q_OBJECT
public:
    enum class Look { Alert, AlertCancel, Sheet, SheetDestructive, SheetCancel };
    static constexpr qreal kMinimumTitleSize = 12;

    AlertButton(const QString& title, int buttonIndex, Look look, QObject* parent = nullptr);

    int buttonIndex() const { return m_index; }
    QString title() const { return m_title; }
    Look look() const { return m_look; }
    Label* titleLabel() const { return m_titleLabel; }

    QString displayedText() const override { return m_title; }
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void stateDidChange() override;

private:
    void refreshTitle();

    QString m_title;
    Label* m_titleLabel = nullptr;
    int m_index;
    Look m_look;
};

}  // namespace platform
