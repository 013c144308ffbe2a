/*
 * Turns the 0 to 255 colour tables into palettes of colour objects that all carry the same alpha.
 * The whitening palette goes through ColorIndex to put its entries in swatch order; the others
 * keep stored order.
 */
#include "factory/beauty/BeautyColorTables.h"

namespace {

FacColorDO colourOf(const DoodleColorEntry& entry, float alpha) {
    return FacColorDO::facColorWithRedGreenBlueAlpha(float(entry.red), float(entry.green),
                                                     float(entry.blue), alpha);
}

template <std::size_t N>
QList<FacColorDO> inStoredOrder(const std::array<DoodleColorEntry, N>& table, float alpha) {
    QList<FacColorDO> colours;
    colours.reserve(qsizetype(N));
    for (const DoodleColorEntry& entry : table) {
        colours.append(colourOf(entry, alpha));
    }
    return colours;
}

}  // namespace

QList<FacColorDO> whiteningColorArray(float alpha) {
    QList<FacColorDO> colours;
    colours.reserve(qsizetype(ColorIndex.size()));
    // Each ColorIndex value is a WHITENCOLOR position, so swatch 0 takes entry 5 and swatch 6
    // takes entry 6.
    for (const int entry : ColorIndex) {
        colours.append(colourOf(WHITENCOLOR[std::size_t(entry)], alpha));
    }
    return colours;
}

QList<FacColorDO> hairDyeColorArray(float alpha) {
    return inStoredOrder(HAIRDYECOLOR, alpha);
}

QList<FacColorDO> lipGlossColorArray(float alpha) {
    return inStoredOrder(LIPGLOSSCOLOR, alpha);
}
