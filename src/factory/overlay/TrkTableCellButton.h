// TrkTableCellButton: a button that carries the row and section of the item it stands for.
#pragma once

#include "platform/ui/Button.h"

class TrkTableCellButton : public platform::Button {
    Q_OBJECT
public:
    using Button::Button;

    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    int section() const { return m_section; }
    void setSection(int section) { m_section = section; }

private:
    int m_row = 0;
    int m_section = 0;
};
