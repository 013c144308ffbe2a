/*
 * Holds the editor's menu data as one list built on first use, in FacMenuGroup order. entry finds
 * a group by using the enum value as its index, so the list order and the enum order must stay the
 * same. FacToolMenu reads this list both to theme the group buttons and to fill a group's menu.
 */
#include "factory/editor/FacMenuTable.h"

namespace {

// Argument order matches the fields of FacMenuTool: art, label key, class name.
FacMenuTool tool(const char* art, const char* labelKey, const char* className) {
    return {QString::fromLatin1(art), QString::fromLatin1(labelKey),
            QString::fromLatin1(className)};
}

QList<FacMenuGroupEntry> makeGroups() {
    // Each entry fills FacMenuGroupEntry in field order: group, label key, icon art, tools, direct
    // tool. The five menu groups end with an empty direct tool, and word, frame and scene give an
    // empty tool list. Tool counts are 4, 5, 5, 5 and 2. FacToolMenu picks the button positions
    // from them: the hair group gets two places, a four-tool group gets four and any other group
    // gets five, so changing a count changes the layout.
    return {
        {FacMenuGroup::QuickEdit,
         QStringLiteral("facQuickEditTitle"),
         QStringLiteral("FacHome/fa_ksic"),
         {tool("FacHome/fa_xzz_btn", "facRotateTitle", "FacRotateViewController"),
          tool("FacHome/fa_cj_btn", "facCutTitle", "FacCutViewController"),
          tool("FacHome/fa_fd_btn", "facSizeTitle", "FacSizeViewController"),
          tool("FacHome/fa_ty_btn", "facDoodleTitle", "FacDoodleViewController")},
         {}},
        {FacMenuGroup::Color,
         QStringLiteral("facColorTitle"),
         QStringLiteral("FacHome/fa_ys"),
         {tool("FacHome/fa_ld_btn", "facBrightnessTitle", "FacBrightnessViewController"),
          tool("FacHome/fa_ysmb_btn", "facColorFXTitle", "FacColorTemplateViewController"),
          tool("FacHome/fa_hd_btn", "facColoringTitle", "FacSplashViewController"),
          tool("FacHome/fa_msk_btn", "facMosaicsTitle", "FacMassaicViewController"),
          tool("FacHome/fa_yay_btn", "facDistortTitle", "FacDistortViewController")},
         {}},
        {FacMenuGroup::Face,
         QStringLiteral("facFaceLipTitle"),
         QStringLiteral("FacHome/fa_hz"),
         {tool("FacHome/fa_bl_btn", "facFaceLiftTitle", "FacFaceLiftViewController"),
          tool("FacHome/fa_qd_btn", "facAcneTitle", "FacAcneViewController"),
          tool("FacHome/fa_mb_btn", "facWhiteningTitle", "FacWhiteningViewController"),
          tool("FacHome/fa_sh_btn", "facBlushTitle", "FacBlushViewController"),
          tool("FacHome/fa_cc_btn", "facLipstickTitle", "FacLipGlossViewController")},
         {}},
        {FacMenuGroup::Eyes,
         QStringLiteral("facEyesTitle"),
         QStringLiteral("FacHome/fa_yj"),
         {tool("FacHome/fa_fdyj_btn", "facZoomEyeTitle", "FacZoomEyeViewController"),
          tool("FacHome/fa_mt_btn", "facEyeBallTitle", "FacEyePupilViewController"),
          tool("FacHome/fa_jm_btn", "facEyeLashTitle", "FacEyeLashViewController"),
          tool("FacHome/fa_mm_btn", "facEyeBrowTitle", "FacEyeBrowViewController"),
          tool("FacHome/fa_yy_btn", "facEyeShadowTitle", "FacEyeShadowViewController")},
         {}},
        {FacMenuGroup::Hair,
         QStringLiteral("facHairTitle"),
         QStringLiteral("FacHome/fa_tf"),
         {tool("FacHome/fa_jf_btn", "facWigTitle", "FacWigViewController"),
          tool("FacHome/fa_rf_btn", "facHairDyeTitle", "FacHairDyeViewController")},
         {}},
        {FacMenuGroup::Word,
         QStringLiteral("facWordTitle"),
         QStringLiteral("FacHome/fa_wz"),
         {},
         QStringLiteral("FacWordViewController")},
        {FacMenuGroup::Frame,
         QStringLiteral("facFrameTitle"),
         QStringLiteral("FacHome/fa_xk"),
         {},
         QStringLiteral("FacFrameViewController")},
        {FacMenuGroup::Scene,
         QStringLiteral("facSceneTitle"),
         QStringLiteral("FacHome/fa_cj"),
         {},
         QStringLiteral("FacSceneViewController")},
    };
}

}  // namespace

const QList<FacMenuGroupEntry>& FacMenuTable::groups() {
    // A function-local static, so it is built once, even with concurrent first calls, and the
    // reference stays valid until exit.
    static const QList<FacMenuGroupEntry> all = makeGroups();
    return all;
}

const FacMenuGroupEntry& FacMenuTable::entry(FacMenuGroup group) {
    // Example: Hair has the value 4 and maps to the fifth entry.
    return groups()[static_cast<int>(group)];
}
