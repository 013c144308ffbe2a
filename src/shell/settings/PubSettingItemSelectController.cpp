/*
 * Shows one settings choice list as a single-section table whose rows, row titles and screen title
 * all come from the datasource. While cells are built, the row whose title equals
 * currentSelectTitle gets the check mark, and that row is recorded in m_currentSelectIndex. A tap
 * moves the mark from the recorded row to the tapped one, then tells the delegate. With no
 * datasource the list has no rows and no title.
 */
#include "shell/settings/PubSettingItemSelectController.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight - 44);
const QString kCellIdentifier = QStringLiteral("PubSettingItemSelectCell");

}  // namespace

PubSettingItemSelectController::PubSettingItemSelectController(QObject* parent)
    : ViewController(parent) {}

void PubSettingItemSelectController::loadView() {
    auto* table = new TableView(kViewFrame, TableViewStyle::Grouped);
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;
    setView(table);
}

void PubSettingItemSelectController::viewDidLoad() {
    if (PubSettingItemSelectControllerDatasource* source = selectDatasource()) {
        setTitle(source->titleForController());
    }
}

TableView* PubSettingItemSelectController::tableView() {
    view();
    return m_tableView;
}

int PubSettingItemSelectController::tableViewNumberOfRowsInSection(TableView* tableView,
                                                                   int section) {
    PubSettingItemSelectControllerDatasource* source = selectDatasource();
    // Only section 0 has rows; a negative count from the datasource becomes 0.
    return source && section == 0 ? std::max(0, source->numberOfItems()) : 0;
}

TableViewCell* PubSettingItemSelectController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, kCellIdentifier);
    }
    PubSettingItemSelectControllerDatasource* source = selectDatasource();
    const QString title = source ? source->titleForItemAt(indexPath.row) : QString();
    cell->textLabel()->setText(title);
    const std::optional<QString> current = source ? source->currentSelectTitle() : std::nullopt;
    // Matched by title text, so the check follows the stored value without knowing the item's
    // type; for example, a current title of 800px checks the row whose title is 800px.
    const bool checked = current && *current == title;
    if (checked) {
        m_currentSelectIndex = indexPath.row;
    }
    cell->setAccessoryType(checked ? TableViewCellAccessoryType::Checkmark
                                   : TableViewCellAccessoryType::None);
    return cell;
}

void PubSettingItemSelectController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                      const IndexPath& indexPath) {
    // The mark is moved on the cells directly instead of by a reload; a row for which no cell is
    // returned is left alone.
    if (TableViewCell* old = tableView->cellForRowAtIndexPath({0, m_currentSelectIndex})) {
        old->setAccessoryType(TableViewCellAccessoryType::None);
    }
    if (TableViewCell* chosen = tableView->cellForRowAtIndexPath(indexPath)) {
        chosen->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    }
    m_currentSelectIndex = indexPath.row;
    // The delegate's call may end with this list destroyed; the QPointer then reads null and the
    // deselect is skipped.
    const QPointer<PubSettingItemSelectController> self(this);
    if (PubSettingItemSelectControllerDelegate* d = selectDelegate()) {
        d->itemSelectedAtWithController(indexPath.row, this);
    }
    if (self) {
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    }
}
