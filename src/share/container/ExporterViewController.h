// ExporterViewController: a list of every exporter that can run here, local ones (copy, system
// photo album, own albums) in one section and online ones (mail) in the other, each row with the
// exporter's icon and caption. A tapped row asks the delegate for the picture and starts that
// exporter; Done tells the delegate. The screen keeps its exporters for its lifetime.
// Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "share/container/ExporterViewDelegate.h"
#include "share/container/ImageExporter.h"

class ExporterViewController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public ImageExporterDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 66;
    static constexpr qreal kHeaderHeight = 44;
    static constexpr int kLocalSection = 0;
    static constexpr int kOnlineSection = 1;

    explicit ExporterViewController(QObject* parent = nullptr);

    ExporterViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ExporterViewDelegate* delegate) { m_delegate.reset(delegate); }
    // The two sections' exporters (made when the view loads).
    const QList<QList<ImageExporter*>>& exporterList() const { return m_exporterList; }

    platform::TableView* tableView() const { return m_tableView; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* doneButton() const { return m_doneButton; }

    void done();

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForHeaderInSection(platform::TableView* tableView,
                                                           int section) override;
    platform::View* tableViewViewForHeaderInSection(platform::TableView* tableView,
                                                    int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::DelegatePointer<ExporterViewDelegate> m_delegate;
    QList<QList<ImageExporter*>> m_exporterList;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Button> m_doneButton;
};
