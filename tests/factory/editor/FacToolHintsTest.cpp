// The hint button of every tool the editor can open: the board falls in over the tool with the
// tool's own hint, words from the strings table keyed by the tool's class name, never that name
// itself. A tool whose class has no hint text opens no board at all.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "factory/editor/FacToolRegistry.h"
#include "factory/editor/FactorySubViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/storage/PubDataObjectCache.h"
#include "shell/widgets/PubHintViewController.h"
#include "support/EditorHelpers.h"
#include "support/LogCapture.h"
#include "support/UiHelpers.h"

namespace {

using testsupport::settle;
using testsupport::tap;

// The hint texts as the package's strings table has them, read from the source tree.
QJsonObject stringsTable() {
    QFile file(QStringLiteral(PELMORA_SOURCE_DIR "/resources/strings/en.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every tool the editor can open by name, read once when the tests are listed.
std::vector<std::string> registeredTools() {
    std::vector<std::string> names;
    for (const QString& name : FacToolRegistry::names()) {
        names.push_back(name.toStdString());
    }
    return names;
}

// Instant animations still end on later passes of the event loop, one bounce step a pass.
void settleBoard() {
    for (int i = 0; i < 4; ++i) {
        settle();
    }
}

class FacToolHintsTest : public testsupport::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        m_board = std::make_unique<PubHintViewController>();
        PubDataObjectCache::sharedPubDataObjectCache().setHintViewController(m_board.get());
    }
    void TearDown() override {
        m_board.reset();
        EditorTest::TearDown();
    }

    // Opens the tool on a filed photo and presses its hint button.
    FactorySubViewController* openAndAskForHint(const QString& name) {
        const auto photo = testsupport::filedPhoto(false, qRgb(120, 90, 60));
        if (!photo) {
            return nullptr;
        }
        openEditor(photo);
        FactorySubViewController* tool = openTool(name);
        if (!tool || !tool->topBarHintButton()) {
            return tool;
        }
        tap(tool->topBarHintButton());
        settleBoard();
        return tool;
    }
    PubHintViewController* board() const { return m_board.get(); }
    bool boardShowsOver(FactorySubViewController* tool) const {
        return m_board->isViewLoaded() && m_board->view()->superview() == tool->view() &&
               testsupport::isShown(m_board->view());
    }

private:
    std::unique_ptr<PubHintViewController> m_board;
};

class FacToolHintsEveryToolTest : public FacToolHintsTest,
                                  public testing::WithParamInterface<std::string> {};

TEST_P(FacToolHintsEveryToolTest, TheHintButtonShowsTheToolsOwnWords) {
    const QString name = QString::fromStdString(GetParam());
    FactorySubViewController* tool = openAndAskForHint(name);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->topBarHintButton(), nullptr);
    ASSERT_TRUE(boardShowsOver(tool)) << "the hint button opened no board";
    const platform::Label* shown = board()->displayTextLabel();
    EXPECT_TRUE(testsupport::isShown(shown));
    EXPECT_FALSE(shown->text().contains(name)) << "the board shows the class name";
    // A sentence or two, not a key: the tool's own hint from the strings table.
    EXPECT_GE(shown->text().split(u' ', Qt::SkipEmptyParts).size(), 10);
    EXPECT_EQ(shown->text(), stringsTable().value(name).toString());
}

INSTANTIATE_TEST_SUITE_P(Tools, FacToolHintsEveryToolTest, testing::ValuesIn(registeredTools()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST_F(FacToolHintsTest, AToolWithoutAHintTextOpensNoBoard) {
    // PaintingTool: a tool of its own class, which the strings table does not know.
    ASSERT_FALSE(stringsTable().contains(QStringLiteral("PaintingTool")));
    const testsupport::RegisteredTools registered({QStringLiteral("FacUnhintedViewController")});
    LogCapture log;
    FactorySubViewController* tool = openAndAskForHint(QStringLiteral("FacUnhintedViewController"));
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->topBarHintButton(), nullptr);
    EXPECT_FALSE(boardShowsOver(tool)) << "a board opened without a hint";
    EXPECT_TRUE(log.contains(QStringLiteral("no hint text for PaintingTool")));
}

}  // namespace
