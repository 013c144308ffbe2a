/*
 * Builds the export screen as a dark view with a title, a Done button and a table, and serves as
 * that table's data source and delegate. loadView makes the subviews. viewDidLoad runs after it:
 * it creates one instance of each exporter kind whose checkSupport passes and wires up the table
 * and the button, so the table callbacks depend on m_exporterList being filled by then. A tapped
 * row pulls the picture from the delegate and hands it to that row's exporter. Done only forwards
 * to the delegate.
 */
#include "share/container/ExporterViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "share/container/CopyExporter.h"
#include "share/container/DocPhotoAlbumExporter.h"
#include "share/container/MailExporter.h"
#include "share/container/SysPhotoAlbumExporter.h"

using namespace platform;

namespace {

// A dark screen: the title and Done along the top, the list below.
constexpr QRectF kViewFrame(0, 0, 320, 460);
// The title band is 44 points high, and the table starts at its bottom edge, y = 44.
constexpr QRectF kTitleFrame(12, 0, 220, 44);
// This puts Done in the top right corner: 244 + 68 = 312, leaving 8 points to the 320-wide edge,
// and 7 + 30 = 37 fits inside the 44-high title band.
constexpr QRectF kDoneFrame(244, 7, 68, 30);
const QColor kBackground(0x2b, 0x22, 0x1c);
// Each row's background view, a translucent white over the dark screen.
const QColor kRowColor(255, 255, 255, 77);  // white at alpha 0.3
constexpr qreal kHeaderLabelX = 22;

// The exporter is made only when its kind says it can run. The owner becomes both its QObject
// parent, so the exporter lives as long as the screen, and its delegate for success and failure
// reports.
template <class Exporter>
void addWhenSupported(QList<ImageExporter*>& section, ExporterViewController* owner) {
    if (Exporter::checkSupport()) {
        auto* exporter = new Exporter(owner);
        exporter->setDelegate(owner);
        section.append(exporter);
    }
}

}  // namespace

ExporterViewController::ExporterViewController(QObject* parent) : ViewController(parent) {}

void ExporterViewController::loadView() {
    auto* root = new View(kViewFrame);
    root->setBackgroundColor(kBackground);
    m_titleLabel = new Label(kTitleFrame);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(20));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setBackgroundColor(QColor());
    root->addSubview(m_titleLabel);
    m_doneButton = new Button(ButtonType::RoundedRect, kDoneFrame);
    root->addSubview(m_doneButton);
    // The table fills the rest of the screen: frame (0, 44, 320, 460 - 44 = 416).
    m_tableView = new TableView(QRectF(0, kTitleFrame.bottom(), kViewFrame.width(),
                                       kViewFrame.height() - kTitleFrame.bottom()));
    root->addSubview(m_tableView);
    setView(root);
}

// Section order matters: index 0 is local and index 1 is online, matching kLocalSection and
// kOnlineSection, which the headers use. A section whose exporters are all unsupported stays as an
// empty list, so there are still two sections.
void ExporterViewController::viewDidLoad() {
    QList<ImageExporter*> local;
    addWhenSupported<CopyExporter>(local, this);
    addWhenSupported<SysPhotoAlbumExporter>(local, this);
    addWhenSupported<DocPhotoAlbumExporter>(local, this);
    QList<ImageExporter*> online;
    addWhenSupported<MailExporter>(online, this);
    m_exporterList = {local, online};

    auto* clear = new View;
    clear->setBackgroundColor(QColor());
    m_tableView->setBackgroundView(clear);
    m_tableView->setBackgroundColor(QColor());
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_tableView->setSeparatorColor(Qt::black);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_doneButton->setTitleForState(localizedString(QStringLiteral("Done")), ControlState::Normal);
    // Done only notifies the delegate through done(). The screen does not close itself.
    m_doneButton->addTarget(
        this, [this] { done(); }, ControlEvent::TouchUpInside);
    m_titleLabel->setText(localizedString(QStringLiteral("export title")));
}

// With no delegate set, Done does nothing.
void ExporterViewController::done() {
    if (ExporterViewDelegate* answers = m_delegate.get()) {
        answers->ExporterViewControllerDidFinished(this);
    }
}

int ExporterViewController::numberOfSectionsInTableView(TableView* tableView) {
    Q_UNUSED(tableView);
    // This is 2 once viewDidLoad has run and 0 before.
    return static_cast<int>(m_exporterList.size());
}

// A section outside the list answers 0 rows instead of indexing past it.
int ExporterViewController::tableViewNumberOfRowsInSection(TableView* tableView, int section) {
    Q_UNUSED(tableView);
    return section >= 0 && section < m_exporterList.size()
               ? static_cast<int>(m_exporterList[section].size())
               : 0;
}

TableViewCell* ExporterViewController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                      const IndexPath& indexPath) {
    // Cells are reused under one identifier. The styling is applied only to a newly made cell,
    // because a reused cell already carries it; text and icon are set again for every row below.
    const QString identifier = QStringLiteral("ExporterCell");
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
        auto* background = new View;
        background->setBackgroundColor(kRowColor);
        cell->setBackgroundView(background);
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
        cell->textLabel()->setFont(Font::boldSystemFontOfSize(20));
        cell->textLabel()->setTextColor(Qt::white);
        cell->textLabel()->setBackgroundColor(QColor());
        cell->imageView()->setBackgroundColor(QColor());
    }
    // The index is not checked here. This relies on the table asking only for rows counted by the
    // two methods above.
    const ImageExporter* exporter = m_exporterList[indexPath.section][indexPath.row];
    cell->textLabel()->setText(exporter->exporterDescription());
    cell->imageView()->setImage(exporter->exporterIcon());
    return cell;
}

// Every row is a fixed 66 points high and every header 44 points.
std::optional<qreal> ExporterViewController::tableViewHeightForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return kRowHeight;
}

std::optional<qreal> ExporterViewController::tableViewHeightForHeaderInSection(TableView* tableView,
                                                                               int section) {
    Q_UNUSED(tableView);
    Q_UNUSED(section);
    return kHeaderHeight;
}

// A new header view is made on each call. Any section other than kLocalSection gets the "Online:"
// label, which is inset 22 points and spans the remaining width.
View* ExporterViewController::tableViewViewForHeaderInSection(TableView* tableView, int section) {
    const qreal width = tableView->bounds().width();
    auto* header = new View(QRectF(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(QColor());
    auto* label = new Label(QRectF(kHeaderLabelX, 0, width - kHeaderLabelX, kHeaderHeight));
    label->setText(localizedString(section == kLocalSection ? QStringLiteral("Local:")
                                                            : QStringLiteral("Online:")));
    label->setFont(Font::boldSystemFontOfSize(18));
    label->setTextColor(Qt::white);
    label->setBackgroundColor(QColor());
    header->addSubview(label);
    return header;
}

void ExporterViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                              const IndexPath& indexPath) {
    // Deselecting first means the row never stays highlighted, even when nothing starts.
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    ExporterViewDelegate* answers = m_delegate.get();
    // If there is no delegate or the picture is null, the tap ends here: nothing starts and
    // nothing is reported.
    const QImage picture = answers ? answers->ExporterViewControllerRequestImage(this) : QImage();
    if (picture.isNull()) {
        return;
    }
    // The picture must be set before beginWithView; MailExporter, for one, encodes image() inside
    // beginWithView.
    ImageExporter* exporter = m_exporterList[indexPath.section][indexPath.row];
    exporter->setImage(picture);
    exporter->beginWithView(tableView->cellForRowAtIndexPath(indexPath));
}
