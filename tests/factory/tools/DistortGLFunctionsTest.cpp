/*
 * Checks two helpers: rendererCapsFromExtensions, which turns an extension string and a texture
 * size limit into RendererCaps, and nextPOT. Each CapsCase runs as its own parameterised test
 * named by its name field, and the expected values are compared with what comes back.
 */
#include "factory/tools/DistortGLFunctions.h"

#include <gtest/gtest.h>

namespace {

// bgra holds one of RendererCaps' BGRA kinds and is compared exactly, while nonPowerOfTwo is
// compared only as set or unset.
struct CapsCase {
    const char* name;
    const char* extensions;
    bool nonPowerOfTwo;
    std::uint8_t bgra;
};

class RendererCapsTest : public ::testing::TestWithParam<CapsCase> {};

TEST_P(RendererCapsTest, ReadsTheNamesDriversReallyUseAsWholeWords) {
    const CapsCase& c = GetParam();
    const RendererCaps caps = rendererCapsFromExtensions(c.extensions, 4096);
    // Any nonzero entry counts as support, so the test does not depend on which value the parser
    // stores for a match.
    EXPECT_EQ(caps.extension[RendererCaps::NonPowerOfTwo] != 0, c.nonPowerOfTwo);
    EXPECT_EQ(caps.extension[RendererCaps::BGRA], c.bgra);
    EXPECT_EQ(caps.maxTextureSize, 4096);
}

// Three spellings of the non-power-of-two name are accepted, and the BGRA kind depends on which
// BGRA name appears; a name embedded in a longer token, an empty string and a null pointer all
// give no support.
INSTANTIATE_TEST_SUITE_P(
    Extensions, RendererCapsTest,
    ::testing::Values(
        CapsCase{"Mesa",
                 "GL_EXT_blend_minmax GL_EXT_texture_format_BGRA8888 GL_OES_texture_npot "
                 "GL_KHR_no_error",
                 true, RendererCaps::BGRAInternalBGRA},
        CapsCase{"PhoneDriver", "GL_APPLE_texture_2D_limited_npot GL_IMG_texture_format_BGRA8888",
                 true, RendererCaps::BGRAInternalRGBA},
        CapsCase{"DesktopNames", "GL_ARB_texture_non_power_of_two GL_APPLE_texture_format_BGRA8888",
                 true, RendererCaps::BGRAInternalRGBA},
        CapsCase{"NamesInsideLongerNames",
                 "GL_OES_texture_npot_extra XGL_EXT_texture_format_BGRA8888", false,
                 RendererCaps::NoBGRA},
        CapsCase{"Nothing", "", false, RendererCaps::NoBGRA},
        CapsCase{"NoString", nullptr, false, RendererCaps::NoBGRA}),
    [](const ::testing::TestParamInfo<CapsCase>& info) { return std::string(info.param.name); });

// Covers the edges: 0 gives 1, exact powers stay put, 1201 goes to 2048, and the top bit
// 0x80000000 maps to itself, so the largest case does not wrap.
TEST(NextPOTTest, GivesTheSmallestPowerOfTwoNotBelow) {
    const struct {
        unsigned n;
        unsigned expected;
    } cases[] = {{0, 1},       {1, 1},       {2, 2},
                 {3, 4},       {768, 1024},  {1024, 1024},
                 {1025, 2048}, {1201, 2048}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases) {
        EXPECT_EQ(nextPOT(c.n), c.expected) << c.n;
    }
}

}  // namespace
