/*
 * Maps each album piece letter a to h to the getter and setter of its field, so FacFrameList can
 * fill or name the eight pieces in one loop.
 */
#include "factory/scene/FacFrameDO.h"

const std::array<FacFrameDO::AlbumPiece, 8>& FacFrameDO::albumPieces() {
    // Built once on first call; its order fixes the order of downloaded album file names.
    static const std::array<AlbumPiece, 8> pieces{{
        {'a', &FacFrameDO::cornerLtImgPath, &FacFrameDO::setCornerLtImgPath},
        {'b', &FacFrameDO::frameTopImgPath, &FacFrameDO::setFrameTopImgPath},
        {'c', &FacFrameDO::cornerRtImgPath, &FacFrameDO::setCornerRtImgPath},
        {'d', &FacFrameDO::frameLeftImgPath, &FacFrameDO::setFrameLeftImgPath},
        {'e', &FacFrameDO::cornerLbImgPath, &FacFrameDO::setCornerLbImgPath},
        {'f', &FacFrameDO::frameBottomImgPath, &FacFrameDO::setFrameBottomImgPath},
        {'g', &FacFrameDO::cornerRbImgPath, &FacFrameDO::setCornerRbImgPath},
        {'h', &FacFrameDO::frameRightImgPath, &FacFrameDO::setFrameRightImgPath},
    }};
    return pieces;
}
