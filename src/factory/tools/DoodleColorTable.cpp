/*
 * Builds the brush palette as colour records, one per table entry and in table order, each with
 * alpha 1.
 */
#include "factory/tools/DoodleColorTable.h"

QList<FacColorDO> doodleColorArray() {
    QList<FacColorDO> colours;
    colours.reserve(qsizetype(DOODLECOLOR.size()));
    for (const DoodleColorEntry& entry : DOODLECOLOR) {
        colours.append(FacColorDO::facColorWithRedGreenBlueAlpha(
            float(entry.red), float(entry.green), float(entry.blue), 1.0f));
    }
    return colours;
}
