// A view controller that writes its life-cycle callbacks into a shared log ("A.load",
// "A.willAppear", "A.didAppear", "A.willDisappear", "A.didDisappear"), for tests of appearance
// order across pushes, pops and modal presentations.
#pragma once

#include <QStringList>

#include "platform/ui/ViewController.h"

namespace testsupport {

class RecordingController : public platform::ViewController {
    Q_OBJECT
public:
    RecordingController(const QString& name, QStringList* log, QObject* parent = nullptr);

    QString name() const { return m_name; }
    int loadCount() const { return m_loads; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    void record(const char* event);

    QString m_name;
    QStringList* m_log;
    int m_loads = 0;
};

}  // namespace testsupport
