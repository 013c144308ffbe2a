/*
 * Builds one row of the album list editor and wires its Edit button. The constructor lays out a
 * transparent cell with the colour strip, the name label over it and the Edit button; the editor
 * fills in the text, image and button tag per row. setEditTarget and setEditButtonAction may come
 * in either order, because each one rewires the button through connectEditButton, so the later
 * call sees both.
 */
#include "album/edit/AlbumFolderSortCell.h"

#include "album/edit/AlbumEditSupport.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

constexpr QRectF kStyleImageFrame(10, 5, 162, 44);
// The name sits inside the strip (x 58..158 and y 19..39, within x 10..172 and y 5..49), so it is
// drawn on the colour.
constexpr QRectF kNameLabelFrame(58, 19, 100, 20);
constexpr qreal kNameFontSize = 14;
// A name with its photo count too wide for the strip is drawn smaller, down to this size, before
// it is cut.
constexpr qreal kNameMinimumFontSize = 10;
constexpr QRectF kEditButtonFrame(180, 14, 61, 32);

}  // namespace

AlbumFolderSortCell::AlbumFolderSortCell(QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier, parent) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);

    m_styleImageView = new ImageView(kStyleImageFrame);
    m_styleImageView->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(m_styleImageView);

    m_nameLabel = new Label(kNameLabelFrame);
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setFont(Font::boldSystemFontOfSize(kNameFontSize));
    m_nameLabel->setAdjustsFontSizeToFitWidth(true);
    m_nameLabel->setMinimumFontSize(kNameMinimumFontSize);
    contentView()->addSubview(m_nameLabel);

    m_editButton = albumedit::makeTitledButton(kEditButtonFrame, QStringLiteral("Home/al_pxjm_btn"),
                                               localizedString(QStringLiteral("Edit")), 12);
    // Both states get black, so a pressed button keeps its title colour.
    for (ControlState state : {ControlState::Normal, ControlState::Highlighted}) {
        m_editButton->setTitleColorForState(Qt::black, state);
    }
    contentView()->addSubview(m_editButton);
}

void AlbumFolderSortCell::setEditTarget(QObject* target) {
    m_editTarget = target;
    connectEditButton();
}

void AlbumFolderSortCell::setEditButtonAction(std::function<void(Button*)> action) {
    m_editButtonAction = std::move(action);
    connectEditButton();
}

void AlbumFolderSortCell::connectEditButton() {
    // Drops any earlier handler first, so rewiring never leaves two actions on one touch.
    m_editButton->removeTarget(this, ControlEvent::TouchUpInside);
    if (!m_editButtonAction) {
        return;
    }
    // A cell given no target always runs the action; once a target was set, the action stops
    // running after that object is destroyed, because the guarded pointer then reads null.
    const QPointer<QObject> target = m_editTarget;
    const bool hasTarget = target != nullptr;
    m_editButton->addTarget(
        this,
        [this, target, hasTarget] {
            if (hasTarget && !target) {
                return;  // the target went
            }
            m_editButtonAction(m_editButton);
        },
        ControlEvent::TouchUpInside);
}
