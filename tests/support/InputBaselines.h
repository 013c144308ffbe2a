// Text inputs beside labels, read back from the drawn screen: what is typed must sit on the
// label's baseline and the caret must stand on it, at every scale the window draws at.
//
// A labelled input is a shown text field with a shown label just left of it: the two overlap
// vertically and at most kMostGap points lie between them. Button titles are not labels.
// Checking one types capitals into it (so the drawn line has no descenders) and reads the window
// back: the lowest ink row of the label's first letter (a capital without a descender) against
// the lowest ink row of the typed capitals (of the bullets secure entry shows instead, which end
// above the baseline by their font's measure), and the caret's blue rows against both.
#pragma once

#include <QList>
#include <QString>

#include <map>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "support/TextFit.h"

namespace platform {
class Label;
class TextField;
class View;
class Window;
}  // namespace platform

namespace testsupport {

struct LabelledInput {
    platform::Label* label = nullptr;
    platform::TextField* input = nullptr;
};

// The labelled inputs under `root`, top to bottom.
QList<LabelledInput> labelledInputs(platform::View* root);
// Empties the input, makes it edit, types capitals and reads the drawn window: empty when the
// typed text's baseline is the label's (within a pixel) and the caret spans from the capitals'
// top to the baseline; otherwise what is wrong, in window pixel rows.
QString baselineMisfit(platform::Window* window, const LabelledInput& row);

// A folder's screen sweep: opens the screen at the scale, expects its labelled inputs to be the
// rows `labels` names for it (by their labels' texts, top to bottom; none for a screen not named)
// and every one of them to pass baselineMisfit.
template <class Fixture>
void expectInputsOnLabelBaselines(Fixture& fixture,
                                  const std::tuple<SweptScreen<Fixture>, double>& param,
                                  const std::map<std::string, QStringList>& labels) {
    const auto& [screen, scale] = param;
    fixture.setScale(scale);
    platform::View* shown = screen.open(fixture);
    ASSERT_NE(shown, nullptr) << screen.name << " did not open";
    QStringList found;
    for (const LabelledInput& row : labelledInputs(shown)) {
        found << row.label->text();
        EXPECT_EQ(baselineMisfit(shown->window(), row).toStdString(), "")
            << "the input beside \"" << row.label->text().toStdString() << "\"";
    }
    const auto expected = labels.find(screen.name);
    const QStringList wanted = expected == labels.end() ? QStringList() : expected->second;
    EXPECT_EQ(found.join(QStringLiteral(", ")).toStdString(),
              wanted.join(QStringLiteral(", ")).toStdString())
        << "the labels with an input beside them";
}

}  // namespace testsupport
