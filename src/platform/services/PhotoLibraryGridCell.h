// PhotoLibraryGridCell: one row of the library picker's grid, four thumbnail buttons of 75 x 75
// points at x = 4, 83, 162 and 241. A slot without a picture is hidden; a slot whose thumbnail
// is on its way shows a grey tile; a refused picture shows a crossed tile and cannot be tapped.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <functional>

#include "platform/ui/TableView.h"

namespace platform {

class Button;

class PhotoLibraryGridCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kSlots = 4;
    static constexpr QLatin1String kReuseIdentifier{"PhotoLibraryGridCell"};

    enum class SlotState { Empty, Loading, Shown, Refused };

    // `tapped` gets the path of the slot's picture.
    explicit PhotoLibraryGridCell(std::function<void(const QString& path)> tapped,
                                  QObject* parent = nullptr);

    // A slot shows `path`'s picture: its thumbnail, or the tile of its state.
    void setSlot(int index, const QString& path, SlotState state, const QImage& thumbnail = {});
    QString pathAt(int index) const { return m_paths.at(index); }
    SlotState stateAt(int index) const { return m_states.at(index); }
    Button* buttonAt(int index) const { return m_buttons.at(index); }

private:
    std::function<void(const QString&)> m_tapped;
    std::array<Button*, kSlots> m_buttons{};
    std::array<QString, kSlots> m_paths;
    std::array<SlotState, kSlots> m_states{};
};

}  // namespace platform
