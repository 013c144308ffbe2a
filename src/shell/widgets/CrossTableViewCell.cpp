/*
 * Keeps two colours apart: the owner's background colour, remembered in m_oldBgColor, and the
 * selection blue shown while the cell is selected. setSelected raises a lock so that painting the
 * blue does not overwrite the remembered colour, and unselecting paints the remembered colour
 * back.
 */
#include "shell/widgets/CrossTableViewCell.h"

#include <QScopedValueRollback>

namespace {

// The platform's plain blue, painted behind the selected cell.
const QColor kSelectedColor(0, 0, 255);

}  // namespace

CrossTableViewCell::CrossTableViewCell(const QRectF& frame, const QString& reuseIdentifier,
                                       QObject* parent)
    : View(frame, parent) {
    loadData(reuseIdentifier);
}

CrossTableViewCell::CrossTableViewCell(const QString& reuseIdentifier, QObject* parent)
    : CrossTableViewCell(QRectF(), reuseIdentifier, parent) {}

void CrossTableViewCell::loadData(const QString& reuseIdentifier) {
    m_ident = reuseIdentifier;
    m_oldBgColor = QColor();
    m_bSelected = false;
    setClipsToBounds(true);
}

void CrossTableViewCell::setSelected(bool selected) {
    m_bSelected = selected;
    if (selected) {
        // Without the lock the blue would be remembered as the owner's colour and shown again
        // after unselecting.
        QScopedValueRollback<bool> lock(m_bSetColorLock, true);
        setBackgroundColor(kSelectedColor);
    } else {
        setBackgroundColor(m_oldBgColor);
    }
}

void CrossTableViewCell::resetData() {
    setSelected(false);
}

void CrossTableViewCell::setBackgroundColor(const QColor& color) {
    if (!m_bSetColorLock) {
        m_oldBgColor = color;
    }
    // An owner's colour given to a selected cell waits until the cell is unselected.
    if (m_bSetColorLock || !m_bSelected) {
        View::setBackgroundColor(color);
    }
}
