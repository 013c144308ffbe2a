// FacNavigateButton: a tool button of the editor's menu. It carries the class name of the tool
// screen it opens and can show its caption in a label across its lower part.
#pragma once

#include <QPointer>
#include <QString>

#include "platform/ui/Button.h"

namespace platform {
class Label;
}

class FacNavigateButton : public platform::Button {
    Q_OBJECT
public:
    explicit FacNavigateButton(const QRectF& frame = {}, QObject* parent = nullptr);

    QString toControllerName() const { return m_toControllerName; }
    void setToControllerName(const QString& name) { m_toControllerName = name; }

    // Adds the caption at (0, 30, button width, 21): white, 14-point system font, centred,
    // shrinking to fit the width.
    void showButtonLabel(const QString& text);
    platform::Label* buttonLabel() const { return m_buttonLabel; }

private:
    QString m_toControllerName;
    QPointer<platform::Label> m_buttonLabel;
};
