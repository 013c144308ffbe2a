// CrossTableViewCell: one cell of a CrossTableView grid, a plain view the grid's owner fills.
//
// A cell keeps the reuse identifier it was made with, so the grid can pool it when its row scrolls
// away. Selected, it shows blue; the owner's background colour is remembered meanwhile and comes
// back once the cell is unselected. backgroundColor and setBackgroundColor stand in for View's
// (which are not virtual): reach them through a CrossTableViewCell pointer.
#pragma once

#include <QColor>
#include <QString>

#include "platform/ui/View.h"

class CrossTableViewCell : public platform::View {
    Q_OBJECT
public:
    CrossTableViewCell(const QRectF& frame, const QString& reuseIdentifier,
                       QObject* parent = nullptr);
    // A zero frame: the grid sizes the cell to its place in the row.
    explicit CrossTableViewCell(const QString& reuseIdentifier, QObject* parent = nullptr);

    // Both constructors end here: keeps the identifier, forgets the remembered colour, unselects
    // without touching the shown colour and clips the cell's content.
    void loadData(const QString& reuseIdentifier);

    // Empty when the cell is not reused.
    QString ident() const { return m_ident; }
    // The owner's colour, shown while the cell is not selected.
    QColor oldBgColor() const { return m_oldBgColor; }

    bool isSelected() const { return m_bSelected; }
    void setSelected(bool selected);
    // Unselects the cell, as it goes back to the grid's pool.
    void resetData();

    QColor backgroundColor() const { return m_oldBgColor; }
    void setBackgroundColor(const QColor& color);

private:
    QString m_ident;
    QColor m_oldBgColor;
    bool m_bSelected = false;
    bool m_bSetColorLock = false;  // on only while the selection colour is applied
};
