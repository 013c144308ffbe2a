/*
 * Shows one sharer as a table row and keeps the row's accessory in step with whether that sharer
 * is authorized. setSharer fills in the title and icon and then calls updateCellStatus.
 * updateCellStatus shows either an on/off switch that mirrors the sharer's share flag, or a
 * "configure" detail with a disclosure indicator. Flipping the switch writes the flag back through
 * switchValueChange. The switch is made once and kept, so updateCellStatus can run again whenever
 * the sharer's sign-in state changes.
 */
#include "share/container/SharedElementsCell.h"

#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PackageImage.h"
#include "platform/ui/Switch.h"
#include "share/services/PstSharer.h"

using namespace platform;

SharedElementsCell::SharedElementsCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier, parent) {
    imageView()->setBackgroundColor(Qt::transparent);
}

void SharedElementsCell::setSharer(PstSharer* sharer) {
    m_sharer = sharer;
    if (sharer) {
        textLabel()->setText(sharer->sharerTitle());
        // The icon is the package image named after the sharer's id with "_icon" appended, of type
        // png.
        imageView()->setImage(loadPackageImage(QStringLiteral("%1_icon").arg(sharer->sharerId()),
                                               QStringLiteral("png")));
    }
    // This also runs for a null sharer: the old title and icon stay, and the row shows the
    // configure state because bSharerActive is false.
    updateCellStatus();
}

bool SharedElementsCell::bSharerActive() const {
    // m_sharer is a QPointer, so a sharer deleted elsewhere reads as null and the row counts as
    // inactive.
    return m_sharer && m_sharer->isAuthorized();
}

void SharedElementsCell::updateCellStatus() {
    if (bSharerActive()) {
        detailTextLabel()->setText({});
        setAccessoryType(TableViewCellAccessoryType::None);
        // Reusing one switch keeps a single target connection; making a new switch on each call
        // would add another handler.
        if (!m_switch) {
            auto* toggle = new Switch(QRectF(0, 0, 79, 27), this);
            toggle->addTarget(
                this, [this] { switchValueChange(); }, ControlEvent::ValueChanged);
            m_switch = toggle;
        }
        m_switch->setOn(m_sharer->canShare());
        setAccessoryView(m_switch);
    } else {
        detailTextLabel()->setText(localizedString(QStringLiteral("configure")));
        setAccessoryView(nullptr);
        setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    }
}

void SharedElementsCell::switchValueChange() {
    // Both pointers are guarded, so a toggle on a row whose sharer is gone changes nothing.
    if (m_sharer && m_switch) {
        m_sharer->setCanShare(m_switch->isOn());
    }
}
