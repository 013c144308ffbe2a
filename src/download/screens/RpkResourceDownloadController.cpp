/*
 * Runs a paged list screen: showDownloadViewWithUrl, or a tap on the load-more row, calls
 * loadDataMore, which hands the request to the owned RpkDownloader. The downloader calls back
 * requestDidFinishLoad or requestDidFailLoadReason, which end the loading state; the finish path
 * also parses the answer, decides from it whether a load-more row is shown and reloads the table.
 * The table asks this class for rows and cells, and each displayed row is filled through
 * makeDownloadCellInTableAtIndex or makeLoadMoreCellInTableAtIndex. Subclasses supply their rows
 * through dataCount, clearDataArray, makeDataCell and dataRowHeight, and read their records from
 * lastAnswer after the base callback has run.
 */
#include "download/screens/RpkResourceDownloadController.h"

#include "download/face/RpkDownloadUtil.h"
#include "download/net/RpkDownloader.h"
#include "download/net/RpkServerProtocol.h"
#include "download/screens/DLLoadMoreCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// The interface file: a 44-point top bar (title, back button at its left) over the table.
const QRectF kScreenFrame(0, 0, 320, 460);
// The title spans x 70 to 250, leaving 70 points on each side of the 320-point screen, so it is
// centered and clear of the back button, which ends at 58.
const QRectF kTitleFrame(70, 0, 180, 44);
// 30 points tall at y 7, which centers it in the 44-point top bar (7 + 30 + 7).
const QRectF kBackButtonFrame(6, 7, 52, 30);
constexpr qreal kTitleFontSize = 18;
// A title too wide for the top bar is drawn smaller, down to this size, before it is cut.
constexpr qreal kTitleMinimumFontSize = 12;
const QColor kTitleShadowColor(0, 0, 0, 128);
const QColor kLoadMoreTextColor = QColor::fromRgbF(0.618F, 0.618F, 0.618F);
constexpr qreal kLoadMoreFontSize = 16;

}  // namespace

RpkResourceDownloadController::RpkResourceDownloadController(QObject* parent)
    : ViewController(parent), m_downloader(new RpkDownloader(this)) {
    // The downloader is a QObject child of the controller, and its callbacks come to this
    // controller.
    m_downloader->setDelegate(this);
    // Caps the answer body at the protocol's list limit.
    m_downloader->setMaximumBodySize(RpkServerProtocol::kMaxListAnswerBytes);
}

RpkResourceDownloadController::~RpkResourceDownloadController() {
    // Cancelled here so that no callback reaches a controller being destroyed.
    m_downloader->cancel();
}

void RpkResourceDownloadController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->setBackgroundColor(Qt::black);

    m_backgroundView = new ImageView(root->bounds());
    // Aspect fill with clipping crops the image to the root rather than stretching it.
    m_backgroundView->setContentMode(ContentMode::ScaleAspectFill);
    m_backgroundView->setClipsToBounds(true);
    m_backgroundView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_backgroundView);

    // The table starts under the 44-point bar: (0, 44, 320, 416).
    m_tableView = new TableView(
        QRectF(0, kTopBarHeight, kScreenFrame.width(), kScreenFrame.height() - kTopBarHeight));
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setBackgroundColor(QColor());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    root->addSubview(m_tableView);

    // Added after the table, so the bar, title and back button are drawn above it.
    m_topbarView = new ImageView(QRectF(0, 0, kScreenFrame.width(), kTopBarHeight));
    m_topbarView->setAutoresizingMask(View::FlexibleWidth);
    root->addSubview(m_topbarView);
    m_titleLabel = new Label(kTitleFrame);
    m_titleLabel->setBackgroundColor(QColor());
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setShadowColor(kTitleShadowColor);
    // The shadow is drawn one point above the text.
    m_titleLabel->setShadowOffset(QPointF(0, -1));
    m_titleLabel->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumFontSize(kTitleMinimumFontSize);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    root->addSubview(m_titleLabel);
    m_backButton = new Button(ButtonType::Custom, kBackButtonFrame);
    root->addSubview(m_backButton);
    setView(root);
}

void RpkResourceDownloadController::viewDidLoad() {
    // When the first answer arrived before the view loaded, showing the window now would leave it
    // up, since nothing would hide it again.
    if (!m_answered) {
        RpkDownloadUtil::showDownloadLoadingView(localizedString(QStringLiteral("Loading...")));
    }
}

void RpkResourceDownloadController::showDownloadViewWithUrl(const QString& request) {
    m_requestUrl = request;
    loadDataMore(false);
}

void RpkResourceDownloadController::loadDataMore(bool more) {
    if (!more) {
        // A fresh list empties the rows before the request, so the first answer starts from none.
        clearDataArray();
    }
    // Progress logging starts over for each request.
    m_loggedTenth = -1;
    // The paging itself is left to the downloader, given the stored request and `more`.
    m_downloader->requestPaginationWithUrlMore(m_requestUrl, more);
}

int RpkResourceDownloadController::calculateNumberOfLines() {
    return dataCount();
}

void RpkResourceDownloadController::requestDidFinishLoad(const QByteArray& body) {
    // Recorded so that a viewDidLoad after this answer shows no loading window.
    m_answered = true;
    if (m_tableView) {
        // Scrolling was turned off when the load-more row was tapped; it comes back with any
        // answer.
        m_tableView->setScrollEnabled(true);
    }
    RpkDownloadUtil::dismissDownloadLoadingView();
    m_lastAnswer = RpkServerProtocol::parseAnswer(body);
    // A body that is no JSON object leaves lastAnswer empty and hides the load-more row.
    m_shouldLoadMore = m_lastAnswer && RpkServerProtocol::hasMorePages(*m_lastAnswer);
    if (m_tableView) {
        // Subclasses append their rows after this call returns and reload again.
        m_tableView->reloadData();
    }
}

void RpkResourceDownloadController::requestDidFailLoadReason(const QByteArray& response,
                                                             const QString& reason) {
    // A failure ends loading too but leaves m_shouldLoadMore as it was, so the load-more row stays
    // for another try.
    m_answered = true;
    if (m_tableView) {
        m_tableView->setScrollEnabled(true);
    }
    RpkDownloadUtil::dismissDownloadLoadingView();
}

void RpkResourceDownloadController::requestDidReceiveDataProgress(const QByteArray& chunk,
                                                                  float progress) {
    // Once for each tenth of the answer, however finely the server cuts it.
    const int tenth = int(progress * 10);
    if (tenth > m_loggedTenth) {
        m_loggedTenth = tenth;
        log(QStringLiteral("List progress: %1").arg(double(progress)));
    }
}

int RpkResourceDownloadController::tableViewNumberOfRowsInSection(TableView* tableView,
                                                                  int section) {
    // One extra row at the end while the server has more pages.
    return calculateNumberOfLines() + (m_shouldLoadMore ? 1 : 0);
}

TableViewCell* RpkResourceDownloadController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // Rows below the data count are data cells; the one after them is the load-more row.
    if (indexPath.row < calculateNumberOfLines()) {
        TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kDataCellIdentifier);
        return cell ? cell : makeDataCell();
    }
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kLoadMoreCellIdentifier);
    // Reused cells under the load-more identifier were made here, as DLLoadMoreCell.
    return cell ? cell : new DLLoadMoreCell(TableViewCellStyle::Default, kLoadMoreCellIdentifier);
}

void RpkResourceDownloadController::tableViewWillDisplayCellForRowAtIndexPath(
    TableView* tableView, TableViewCell* cell, const IndexPath& indexPath) {
    if (indexPath.row < calculateNumberOfLines()) {
        // Cells are filled each time they come on screen, so a reused cell gets the content of its
        // new row.
        makeDownloadCellInTableAtIndex(cell, tableView, indexPath.row);
    } else {
        makeLoadMoreCellInTableAtIndex(cell, tableView, indexPath.row);
    }
}

void RpkResourceDownloadController::makeLoadMoreCellInTableAtIndex(TableViewCell* cell,
                                                                   TableView* table, int index) {
    cell->textLabel()->setTextColor(kLoadMoreTextColor);
    cell->textLabel()->setFont(Font::boldSystemFontOfSize(kLoadMoreFontSize));
    cell->textLabel()->setTextAlignment(TextAlignment::Center);
    cell->textLabel()->setBackgroundColor(QColor());
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    if (auto* loadMore = qobject_cast<DLLoadMoreCell*>(cell)) {
        // A reused load-more cell may still spin from an earlier tap; the cast skips cells of
        // other classes.
        loadMore->indiView()->stopAnimating();
    }
    if (m_shouldLoadMore) {
        cell->textLabel()->setText(localizedString(QStringLiteral("Load more items...")));
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        if (Label* detail = cell->detailTextLabel()) {
            detail->setText(QString());
        }
    } else {
        // Without more pages the row is blank.
        cell->textLabel()->setText(QString());
    }
}

void RpkResourceDownloadController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                     const IndexPath& indexPath) {
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.row < calculateNumberOfLines()) {
        didSelectDownloadCellInTableAtIndex(tableView, indexPath.row);
        return;
    }
    // A tap on the load-more row when no pages remain does nothing.
    if (!m_shouldLoadMore) {
        return;
    }
    if (auto* loadMore =
            qobject_cast<DLLoadMoreCell*>(tableView->cellForRowAtIndexPath(indexPath))) {
        loadMore->indiView()->startAnimating();
    }
    // Scrolling stays off until requestDidFinishLoad or requestDidFailLoadReason turns it back on.
    tableView->setScrollEnabled(false);
    loadDataMore(true);
}

std::optional<qreal> RpkResourceDownloadController::tableViewHeightForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // Data rows take the subclass height; the load-more row is 60 points.
    return indexPath.row < calculateNumberOfLines() ? dataRowHeight() : kLoadMoreRowHeight;
}
