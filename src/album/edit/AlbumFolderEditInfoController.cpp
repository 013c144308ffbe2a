/*
 * A form that creates a new album or edits a copy of an existing one, with a title field, a
 * description and a colour style row in a two-row grouped table under a custom top bar. The
 * delegate's answers decide the flow: isPush picks popping versus modal dismissal, isNewFolder
 * picks creation versus update, and albumForEdit supplies the album to copy. loadView builds the
 * views and viewDidLoad fills and wires them. Saving goes through AlbumService, then tells the
 * delegate, posts the reload notifications and closes the screen. The style picker reports back
 * through currentColor and colorSelected.
 */
#include "album/edit/AlbumFolderEditInfoController.h"

#include "album/AlbumNames.h"
#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumFolderStyleSelectController.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BaselineLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"
#include "shell/widgets/PublicKeyboardTabBar.h"

using namespace platform;

namespace {

constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
// The table starts just under the 44-point top bar.
constexpr qreal kTableTop = 44;
constexpr QRectF kKeyboardBarFrame(0, 480, 320, 40);
// The cells, in the content view of a grouped row (300 points wide). Both rows end above y 224,
// where the keyboard bar rests while the keyboard shows, so it covers neither.
constexpr qreal kTitleCellHeight = 114;
constexpr qreal kStyleCellHeight = 50;
constexpr qreal kOtherRowHeight = 44;
constexpr QRectF kTitleCellLabelFrame(10, 7, 60, 30);
constexpr QRectF kTitleFieldFrame(72, 7, 210, 30);
constexpr QRectF kDescriptionFrame(10, 44, 272, 62);
constexpr QRectF kStyleCellLabelFrame(10, 10, 120, 30);
constexpr QRectF kSwatchFrame(220, 10, 44, 30);
const QColor kCellTextColor(0x3a, 0x2a, 0x1e);
const QColor kDescriptionBackground(0xfa, 0xf7, 0xf0);

const QString kReloadAlbum = albumnames::NOTIFICATION_RELOAD_ALBUM;
const QString kReloadHomeAlbums = shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS;

Label* makeCellLabel(const QRectF& frame) {
    auto* label = new Label(frame);
    label->setFont(Font::boldSystemFontOfSize(16));
    label->setTextColor(kCellTextColor);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

TableViewCell* makeFixedCell() {
    auto* cell = new TableViewCell(TableViewCellStyle::Default);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

// The notification is posted by name alone, with no object or extra data.
void post(const QString& name) {
    NotificationCenter::defaultCenter().postNotificationName(name);
}

}  // namespace

AlbumFolderEditInfoController::AlbumFolderEditInfoController(QObject* parent)
    : ViewController(parent) {}

AlbumFolderEditInfoController::~AlbumFolderEditInfoController() {
    // The tab bar sits in this controller's view with this controller as its delegate; dropping
    // that link and removing the bar keep it from calling back into a destroyed controller.
    if (m_keyboardTabbar) {
        m_keyboardTabbar->setDelegate(nullptr);
        m_keyboardTabbar->removeFromSuperview();
    }
}

void AlbumFolderEditInfoController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // The background starts empty; viewDidLoad gives it the theme picture.
    m_bgImageView = albumedit::makeBackground(root->bounds(), {});
    root->addSubview(m_bgImageView);

    m_tableView = new TableView(
        QRectF(0, kTableTop, root->bounds().width(), root->bounds().height() - kTableTop),
        TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_tableView);

    // Both cells are built once and returned for their rows every time, so the text field and text
    // view keep their contents when the table asks for cells again.
    m_titleCell = makeFixedCell();
    m_titleCellTitleLabel = makeCellLabel(kTitleCellLabelFrame);
    m_titleTextField = new TextField(kTitleFieldFrame);
    m_titleTextField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_titleTextField->setFont(Font::systemFontOfSize(15));
    m_descriptionTextView = new TextView(kDescriptionFrame);
    m_descriptionTextView->setFont(Font::systemFontOfSize(14));
    m_descriptionTextView->setBackgroundColor(kDescriptionBackground);
    for (View* part : std::initializer_list<View*>{m_titleCellTitleLabel, m_titleTextField,
                                                   m_descriptionTextView}) {
        m_titleCell->contentView()->addSubview(part);
    }
    BaselineLayout::placeOnLabelBaseline(m_titleTextField, m_titleCellTitleLabel);

    m_styleCell = makeFixedCell();
    m_styleCell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    m_styleCellTitleLabel = makeCellLabel(kStyleCellLabelFrame);
    m_styleImageView = new ImageView(kSwatchFrame);
    m_styleCell->contentView()->addSubview(m_styleCellTitleLabel);
    m_styleCell->contentView()->addSubview(m_styleImageView);

    m_passSwitch = new Switch(QRectF(), this);  // kept for the album's lock flag, never shown

    // The top bar views are added after the table, so they sit above it in the view order.
    m_topbarBGImageView = new ImageView(albumedit::kTopBarFrame);
    root->addSubview(m_topbarBGImageView);
    m_titleLabel = albumedit::makeTopBarTitle(albumedit::kTopBarTitleFrame, {});
    root->addSubview(m_titleLabel);
    m_backButton = new Button(albumedit::kTopBarLeftButtonFrame);
    m_saveButton = new Button(albumedit::kTopBarRightButtonFrame);
    root->addSubview(m_backButton);
    root->addSubview(m_saveButton);
    setView(root);
}

void AlbumFolderEditInfoController::viewDidLoad() {
    AlbumFolderEditInfoDelegate* delegate = m_delegate.get();
    setTitle(localizedString(QStringLiteral("Add Album")));
    // Without a delegate every answer is empty, so there is no Cancel item, no album object, and
    // the title stays "Add Album".
    const std::optional<bool> pushed = delegate ? delegate->isPush() : std::nullopt;
    // Only a modal screen (isPush false) gets a navigation-bar Cancel, and it does what the top
    // bar's left button does.
    if (pushed == false) {
        auto* cancel = new BarButtonItem(localizedString(QStringLiteral("cancel")),
                                         BarButtonItem::Style::Bordered, this);
        cancel->setTargetAction(this, [this] { cancelButtonClicked(); });
        navigationItem()->setLeftBarButtonItem(cancel);
    }

    const std::optional<bool> isNew = delegate ? delegate->isNewFolder() : std::nullopt;
    const std::shared_ptr<AlbumFolderDO> forEdit = delegate ? delegate->albumForEdit() : nullptr;
    if (isNew == true) {
        // A new album starts with the default colour and acType 0; its title and description come
        // from the form on save.
        m_editingAlbumFolder = std::make_shared<AlbumFolderDO>();
        m_editingAlbumFolder->setColorType(QString::fromLatin1(albumedit::kDefaultColorType));
        m_editingAlbumFolder->setAcType(0);
    } else if (isNew == false) {
        setTitle(localizedString(QStringLiteral("Edit Album")));
        // If isNewFolder is false but there is no album to edit, there is no album object, the
        // form starts empty, and saving shows the save error.
        if (forEdit) {
            // Every field, the shared photo list included; the opener's object stays untouched.
            m_editingAlbumFolder = std::make_shared<AlbumFolderDO>(*forEdit);
        }
    }
    // This is set here because the title may have just changed to "Edit Album".
    m_titleLabel->setText(title());

    if (m_editingAlbumFolder) {
        m_titleTextField->setText(m_editingAlbumFolder->albumTitle());
        m_descriptionTextView->setText(m_editingAlbumFolder->descrption());
        m_passSwitch->setOn(m_editingAlbumFolder->isLock());
    }
    // colorArt falls back to the default colour's swatch when there is no album or the theme does
    // not know its colour.
    m_styleImageView->setImage(
        albumedit::colorArt(QStringLiteral("AlbumBrowser/%1_s"),
                            m_editingAlbumFolder ? m_editingAlbumFolder->colorType() : QString()));

    // The keyboard bar is made once the views exist and is brought in front of the table; it
    // follows whichever editor starts editing.
    m_keyboardTabbar = new PublicKeyboardTabBar(kKeyboardBarFrame);
    m_keyboardTabbar->setBackgroundColor(Qt::transparent);
    m_keyboardTabbar->setDelegate(this);
    view()->addSubview(m_keyboardTabbar);
    view()->bringSubviewToFront(m_keyboardTabbar);

    const QImage background = albumedit::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1"));
    m_bgImageView->setImage(background);
    // The grouped table's stripes give way to the form's own background.
    m_tableView->setBackgroundView(albumedit::makeBackground(m_tableView->bounds(), background));
    // The strip follows the album given for editing, or the default colour when there is none.
    m_topbarBGImageView->setImage(
        albumedit::folderTitleImage(forEdit ? forEdit->colorType() : QString()));

    NavigationController* navigation = navigationController();
    // Outside a navigation stack, or as its only screen, the left button uses the fa_qx_btn art;
    // with screens below it, it uses al_fh_btn.
    const bool onlyScreen = !navigation || navigation->viewControllers().size() <= 1;
    m_backButton->setImageForState(
        albumedit::styledImage(onlyScreen ? QStringLiteral("FacTopBar/fa_qx_btn")
                                          : QStringLiteral("AlbumBrowser/al_fh_btn")),
        ControlState::Normal);
    m_saveButton->setImageForState(albumedit::styledImage(QStringLiteral("FacTopBar/fa_yy_btn")),
                                   ControlState::Normal);
    m_backButton->addTarget(
        this, [this] { cancelButtonClicked(); }, ControlEvent::TouchUpInside);
    m_saveButton->addTarget(
        this, [this] { saveButtonClicked(); }, ControlEvent::TouchUpInside);

    // The delegates and data source are set last, once every view they touch holds its content.
    m_titleTextField->setDelegate(this);
    m_descriptionTextView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

int AlbumFolderEditInfoController::tableViewNumberOfRowsInSection(TableView*, int) {
    // Every section the table asks about gets the same two rows: title and style.
    return 2;
}

TableViewCell* AlbumFolderEditInfoController::tableViewCellForRowAtIndexPath(
    TableView*, const IndexPath& indexPath) {
    // Row 0 gets the title cell; any other row gets the style cell.
    if (indexPath.row == 0) {
        m_titleCellTitleLabel->setText(localizedString(QStringLiteral("Title")));
        return m_titleCell;
    }
    m_styleCellTitleLabel->setText(localizedString(QStringLiteral("Style")));
    return m_styleCell;
}

std::optional<qreal> AlbumFolderEditInfoController::tableViewHeightForRowAtIndexPath(
    TableView*, const IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0:
            return kTitleCellHeight;
        case 1:
            return kStyleCellHeight;
        default:
            return kOtherRowHeight;
    }
}

void AlbumFolderEditInfoController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                     const IndexPath& indexPath) {
    // Only the style row opens the colour picker, and only inside a navigation controller; every
    // tapped row is deselected either way.
    if (indexPath.row == 1) {
        if (NavigationController* navigation = navigationController()) {
            auto* picker = new AlbumFolderStyleSelectController;
            picker->setStyleDelegate(this);
            navigation->pushViewControllerAnimated(picker, true);
        }
    }
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

void AlbumFolderEditInfoController::textFieldDidBeginEditing(TextField* textField) {
    // The keyboard bar follows whichever of the two editors began editing last.
    m_keyboardTabbar->setResponder(textField);
}

void AlbumFolderEditInfoController::textFieldDidEndEditing(TextField* textField) {
    textField->resignFirstResponder();
}

bool AlbumFolderEditInfoController::textFieldShouldReturn(TextField* textField) {
    // Return only ends editing; it does not move on to the description.
    textField->resignFirstResponder();
    return true;
}

void AlbumFolderEditInfoController::textViewDidBeginEditing(TextView* textView) {
    m_keyboardTabbar->setResponder(textView);
}

void AlbumFolderEditInfoController::textViewDidEndEditing(TextView* textView) {
    textView->resignFirstResponder();
}

QString AlbumFolderEditInfoController::currentColor() {
    // This is the colour the style picker starts from: the album's, or the default when there is
    // no album or its colour is blank.
    return albumedit::colorOrDefault(m_editingAlbumFolder ? m_editingAlbumFolder->colorType()
                                                          : QString());
}

void AlbumFolderEditInfoController::colorSelected(const QString& colorName) {
    if (m_editingAlbumFolder) {
        // Only the working copy changes; nothing is stored until Save.
        m_editingAlbumFolder->setColorType(colorName);
    }
    showColor(colorName);
}

void AlbumFolderEditInfoController::showColor(const QString& colorName) {
    m_styleImageView->setImage(
        albumedit::styledImage(QStringLiteral("AlbumBrowser/%1_s").arg(colorName)));
    m_topbarBGImageView->setImage(albumedit::folderTitleImage(colorName));
}

void AlbumFolderEditInfoController::saveButtonClicked() {
    const QString title = m_titleTextField->text();
    // A title of only spaces counts as empty, but a non-empty title is stored as typed, spaces
    // included.
    if (title.trimmed().isEmpty()) {
        albumedit::showWarning(QStringLiteral("Please input album name"));
        return;
    }
    AlbumFolderEditInfoDelegate* delegate = m_delegate.get();
    const std::optional<bool> isNew = delegate ? delegate->isNewFolder() : std::nullopt;
    // This stays true when the delegate gives no answer on isNewFolder; then nothing is stored,
    // yet the home reload is posted and the screen closes.
    bool saved = true;
    if (isNew == true) {
        saved = saveNewAlbum(m_editingAlbumFolder);
    } else if (isNew == false) {
        saved = saveEditedAlbum();
    }
    if (!saved) {
        // Nothing was stored: the form stays with what the user typed, so it can be tried again.
        albumedit::showWarning(QStringLiteral("album_save_error_msg"));
        return;
    }
    // The home list reload is posted only after a successful store, and before the screen closes.
    post(kReloadHomeAlbums);
    dismiss();
}

bool AlbumFolderEditInfoController::saveNewAlbum(const std::shared_ptr<AlbumFolderDO>& album) {
    if (!album) {
        return false;
    }
    // The form is read at save time, so whatever the user typed last is what gets stored.
    album->setAlbumTitle(m_titleTextField->text());
    album->setDescrption(m_descriptionTextView->text());
    if (!AlbumService().createAlbumOfCategory(album)) {
        log(QStringLiteral("Error: the album \"%1\" could not be created")
                .arg(album->albumTitle()));
        return false;
    }
    // The delegate hears of the album, and the album reload goes out, only after the service
    // reports success.
    if (AlbumFolderEditInfoDelegate* delegate = m_delegate.get()) {
        delegate->finishAddOrEditAlbum(album);
    }
    post(kReloadAlbum);
    return true;
}

bool AlbumFolderEditInfoController::saveEditedAlbum() {
    const std::shared_ptr<AlbumFolderDO> album = m_editingAlbumFolder;
    if (!album) {
        return false;
    }
    album->setAlbumTitle(m_titleTextField->text());
    album->setDescrption(m_descriptionTextView->text());
    // The lock flag goes back unchanged, since the switch is never shown and still holds what
    // viewDidLoad read.
    album->setIsLock(m_passSwitch->isOn());
    if (!AlbumService().updateAlbumOfCategory(album)) {
        log(QStringLiteral("Error: the album \"%1\" could not be changed")
                .arg(album->albumTitle()));
        return false;
    }
    if (AlbumFolderEditInfoDelegate* delegate = m_delegate.get()) {
        delegate->finishAddOrEditAlbum(album);
    }
    post(kReloadAlbum);
    return true;
}

void AlbumFolderEditInfoController::cancelButtonClicked() {
    dismiss();
}

void AlbumFolderEditInfoController::dismiss() {
    AlbumFolderEditInfoDelegate* delegate = m_delegate.get();
    const std::optional<bool> pushed = delegate ? delegate->isPush() : std::nullopt;
    // If isPush is true, this screen is popped off the stack; if false, it is dismissed as a
    // modal; with no answer, nothing closes.
    if (pushed == true) {
        if (NavigationController* navigation = navigationController()) {
            navigation->popViewControllerAnimated(true);
        }
    } else if (pushed == false) {
        dismissModalViewControllerAnimated(true);
    }
}
