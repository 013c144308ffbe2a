// Theme lookups of one screen: the home screen's 30 pictures of the real package.
//
// ColdScreen runs once, first, and reads every file; WarmScreen repeats the lookups as a screen
// shown again does, served from the picture cache (target: under 5 ms for the 30).
#include <QImage>

#include <benchmark/benchmark.h>

#include "shell/theme/PublicStyleManager.h"
#include "support/BenchMain.h"

namespace {

struct Art {
    const char* name;
    const char* type;  // "" for the default ".png"
};

const Art kHomeScreen[] = {
    {"ma_all_bk", "jpg"},        {"AlbumBrowser/al_all_bk1", "jpg"},
    {"ma_all_light_line", ""},   {"ma_all_light_line2", ""},
    {"Home/ma_xc1_btn", ""},     {"Home/ma_xc2_btn", ""},
    {"Home/ma_xc3_btn", ""},     {"Home/ma_xc4_btn", ""},
    {"Home/ma_xc5_btn", ""},     {"Home/ma_xc6_btn", ""},
    {"Home/ma_xc1_bg", ""},      {"Home/ma_xc2_bg", ""},
    {"Home/ma_xc3_bg", ""},      {"Home/ma_xc4_bg", ""},
    {"Home/ma_xc5_bg", ""},      {"Home/ma_xc6_bg", ""},
    {"Home/ma_tjaj_btn", ""},    {"Home/ma_xcu_btn1", ""},
    {"Home/mtyt_ic", ""},        {"Home/quivra_zi", ""},
    {"Home/ma_dt_bg", ""},       {"Home/ma_st_bg", ""},
    {"Home/ma_sz_bg", ""},       {"Home/JigSaw/zbj_btn", ""},
    {"Home/JigSaw/ybt_btn", ""}, {"Home/JigSaw/new", ""},
    {"Home/ma_sz_btn", ""},      {"D2D/ma_jh_btn", ""},
    {"Home/ma_wjtz_btn", ""},    {"Home/ma_yqtj_btn", ""},
};
static_assert(std::size(kHomeScreen) == 30);

// Looks up the screen's pictures; false when one is missing from the package.
bool lookUpScreen() {
    PublicStyleManager& styles = PublicStyleManager::sharedPublicStyleManager();
    bool complete = true;
    for (const Art& art : kHomeScreen) {
        const QString name = QString::fromLatin1(art.name);
        const QImage image =
            *art.type ? styles.getStyledImageWithTypeWithType(name, QString::fromLatin1(art.type))
                      : styles.getStyledImage(name);
        benchmark::DoNotOptimize(image.constBits());
        complete = complete && !image.isNull();
    }
    return complete;
}

void ColdScreen(benchmark::State& state) {
    for (auto _ : state) {
        if (!lookUpScreen()) {
            state.SkipWithError("art is missing from the package; build pelmora_package");
            return;
        }
    }
}
BENCHMARK(ColdScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

void WarmScreen(benchmark::State& state) {
    if (!lookUpScreen()) {
        state.SkipWithError("art is missing from the package; build pelmora_package");
        return;
    }
    for (auto _ : state) {
        lookUpScreen();
    }
}
BENCHMARK(WarmScreen)->Unit(benchmark::kMillisecond);

}  // namespace

// A fresh sandbox's user defaults, so the theme is the default one.
int main(int argc, char** argv) {
    return benchsupport::runBenchmarks(argc, argv,
                                       {.application = benchsupport::BenchApplication::Gui});
}
