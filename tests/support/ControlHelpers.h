// Reading what controls send: a recorder of control events, named so failures read well.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/Control.h"

namespace testsupport {

QString controlEventName(platform::ControlEvent event);

// Records every event the control sends, in order, for as long as it lives.
class ControlEventRecorder : public QObject {
public:
    explicit ControlEventRecorder(platform::Control* control);

    // The names joined by commas, e.g. "TouchDown,TouchUpInside".
    std::string joined() const { return m_names.join(QLatin1Char(',')).toStdString(); }
    int count(platform::ControlEvent event) const;
    void clear() { m_names.clear(); }

private:
    QStringList m_names;
};

}  // namespace testsupport
