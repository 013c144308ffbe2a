// RpkResourceDownloadController: the base of the download dialog's two list screens. It loads a
// JSON list from the resource server page by page through its own downloader and shows the rows
// in one table, with a "Load more items..." row while the server has more pages. Subclasses keep
// the rows (dataArray), make and fill the data cells and read their rows from each answer after
// this base has read the paging.
//
// The loading window shows when the view loads, unless the first answer came already, and hides
// with each answer or failure. A screen that goes away cancels its request; no callback follows.
// Main thread only.
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "download/net/RpkDownLoaderDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class RpkDownloader;

class RpkResourceDownloadController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public RpkDownLoaderDelegate {
    Q_OBJECT
public:
    static constexpr QLatin1String kDataCellIdentifier{"TableCell"};
    static constexpr QLatin1String kLoadMoreCellIdentifier{"TableCell1"};
    static constexpr qreal kLoadMoreRowHeight = 60;

    explicit RpkResourceDownloadController(QObject* parent = nullptr);
    ~RpkResourceDownloadController() override;

    platform::TableView* tableView() const { return m_tableView; }
    RpkDownloader* downloader() const { return m_downloader; }
    bool shouldLoadMore() const { return m_shouldLoadMore; }
    QString requestUrl() const { return m_requestUrl; }
    // The screen's parts (its interface file): background, top bar with title and back button,
    // and the table below the bar.
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::ImageView* backgroundView() const { return m_backgroundView; }
    platform::ImageView* topbarView() const { return m_topbarView; }
    platform::Button* backButton() const { return m_backButton; }

    // Starts a fresh list from page 1 for the request text (without paging parameters).
    void showDownloadViewWithUrl(const QString& request);
    // `more`: the next page is appended; otherwise the rows are emptied and page 1 is asked for.
    void loadDataMore(bool more);

    // Rows of data (the load-more row not counted): the number of records by default.
    virtual int calculateNumberOfLines();
    virtual QString getCellClassName() const { return QStringLiteral("UITableViewCell"); }
    virtual void makeDownloadCellInTableAtIndex(platform::TableViewCell* cell,
                                                platform::TableView* table, int index) {}
    virtual void makeLoadMoreCellInTableAtIndex(platform::TableViewCell* cell,
                                                platform::TableView* table, int index);
    virtual void didSelectDownloadCellInTableAtIndex(platform::TableView* table, int index) {}

    // RpkDownLoaderDelegate: subclasses call these first.
    void requestDidFailLoadReason(const QByteArray& response, const QString& reason) override;
    void requestDidFinishLoad(const QByteArray& body) override;
    void requestDidReceiveDataProgress(const QByteArray& chunk, float progress) override;

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(platform::TableView* tableView,
                                                   platform::TableViewCell* cell,
                                                   const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    static constexpr qreal kTopBarHeight = 44;

    void loadView() override;
    void viewDidLoad() override;
    // The subclass's rows.
    virtual int dataCount() const = 0;
    virtual void clearDataArray() = 0;
    virtual platform::TableViewCell* makeDataCell() = 0;
    virtual qreal dataRowHeight() const = 0;
    // The answer read by the last requestDidFinishLoad, or nothing when it was no JSON object.
    const std::optional<QJsonObject>& lastAnswer() const { return m_lastAnswer; }

private:
    QPointer<platform::TableView> m_tableView;
    RpkDownloader* m_downloader;
    bool m_shouldLoadMore = false;
    bool m_answered = false;
    // The last tenth of the answer whose progress was logged.
    int m_loggedTenth = -1;
    QString m_requestUrl;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::ImageView> m_backgroundView;
    QPointer<platform::ImageView> m_topbarView;
    QPointer<platform::Button> m_backButton;
    std::optional<QJsonObject> m_lastAnswer;
};
