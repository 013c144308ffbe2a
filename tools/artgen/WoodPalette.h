// The colours of the "Wood" theme, shared by every painter so the art reads as one set.
#pragma once

#include <QColor>

namespace WoodPalette {

inline const QColor walnut{0x6b, 0x42, 0x26};     // frames, knobs
inline const QColor oak{0x9a, 0x65, 0x38};        // window background planks
inline const QColor darkWood{0x4a, 0x2c, 0x18};   // bars, outlines
inline const QColor cherry{0x5e, 0x2f, 0x1d};     // cameo frame
inline const QColor ink{0x3a, 0x24, 0x14};        // dark strokes on light ground
inline const QColor ivory{0xf8, 0xef, 0xda};      // glyphs on wood
inline const QColor cream{0xf1, 0xe5, 0xc9};      // paper
inline const QColor linen{0xe6, 0xd8, 0xbc};      // album screens
inline const QColor leather{0x74, 0x46, 0x28};    // stitched frame
inline const QColor goldLight{0xf6, 0xdc, 0x92};  // brass and gilt
inline const QColor gold{0xc9, 0x9a, 0x45};
inline const QColor goldDark{0x86, 0x5e, 0x22};
inline const QColor stitch{0xf0, 0xdf, 0xb6};
inline const QColor badgeRed{0xc2, 0x46, 0x2e};
inline const QColor glow{0xff, 0xcf, 0x6e};  // highlighted frames

}  // namespace WoodPalette
