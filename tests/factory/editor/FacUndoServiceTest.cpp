#include "factory/editor/FacUndoService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "shell/handover/CallFromUrlUtil.h"
#include "shell/image/COImage.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

const QSize kPictureSize(60, 40);

// The colour of the n-th applied picture of a test; far apart so JPEG cannot blur them together.
QColor stepColour(int n) {
    return QColor::fromHsv((n * 67) % 360, 220, 230);
}

bool closeTo(const QColor& a, const QColor& b) {
    constexpr int kTolerance = 14;
    return std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

QColor centreColour(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

class FacUndoServiceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        photo = COImage::create();
        history = newHistory();
    }
    void TearDown() override {
        history.reset();
        CallFromUrlUtil::setCalledFromisCalledFromOtherApp(false);
        PlatformTest::TearDown();
    }

    std::shared_ptr<FacUndoService> newHistory() {
        auto made = FacUndoService::create();
        made->setImage(photo);
        return made;
    }

    // What a tool's apply does: new renditions in memory, then a step.
    [[nodiscard]] bool apply(FacUndoService& target) {
        QImage picture(kPictureSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(stepColour(applied++));
        photo->setImageHaveChanged(true);
        photo->setModifyImage(picture);
        return target.addStep();
    }

    // The number of the applied picture the photo shows in all three renditions; -1 when they
    // disagree or match none.
    int shownPicture() const {
        for (int n = 0; n < applied; ++n) {
            if (closeTo(centreColour(photo->modifyImage()), stepColour(n)) &&
                closeTo(centreColour(photo->previewImage()), stepColour(n)) &&
                closeTo(centreColour(photo->iconImage()), stepColour(n))) {
                return n;
            }
        }
        return -1;
    }

    static QString documents() { return platform::Sandbox::documentsPath(); }
    static QString handOver() {
        return documents() + QLatin1Char('/') + CallFromUrlUtil::kUndoRedoFolder;
    }
    static QStringList stepFiles(const QString& folder, int index) {
        const QString n = QString::number(index);
        return {folder + "/nameUndoModifyImage" + n + ".jpg",
                folder + "/nameUndoPreviewImage" + n + ".jpg",
                folder + "/nameUndoIconImage" + n + ".jpg"};
    }
    // Indexes 0..9 whose three files all exist; an index with only some of them is reported
    // as -1 - index so that a test sees it.
    static std::set<int> stepsOnDisk(const QString& folder) {
        std::set<int> found;
        for (int index = 0; index < 10; ++index) {
            int present = 0;
            for (const QString& path : stepFiles(folder, index)) {
                present += QFileInfo::exists(path) ? 1 : 0;
            }
            if (present == 3) {
                found.insert(index);
            } else if (present > 0) {
                found.insert(-1 - index);
            }
        }
        return found;
    }
    static QStringList leftovers(const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files);
    }

    std::shared_ptr<COImage> photo;
    std::shared_ptr<FacUndoService> history;
    int applied = 0;
};

// A script of history operations: a = apply (add a step), u = undo, r = redo, c = clear.
struct ScriptCase {
    const char* name;
    const char* script;
    const char* results;  // per operation: T or F for a, u, r; - for c
    int currentStep;
    int maxStep;
    int maxFileIndex;
    std::set<int> filesOnDisk;
    int shownPicture;  // which applied picture the photo shows at the end
};

// Names the case in test listings instead of its bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class FacUndoScriptTest : public FacUndoServiceTest,
                          public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(FacUndoScriptTest, CountersFilesAndPicture) {
    const ScriptCase& c = GetParam();
    std::string results;
    for (const char* op = c.script; *op != '\0'; ++op) {
        switch (*op) {
            case 'a':
                results += apply(*history) ? 'T' : 'F';
                break;
            case 'u':
                results += history->undo() ? 'T' : 'F';
                break;
            case 'r':
                results += history->redo() ? 'T' : 'F';
                break;
            default:
                history->clear();
                results += '-';
        }
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(history->currentStep(), c.currentStep);
    EXPECT_EQ(history->maxStep(), c.maxStep);
    EXPECT_EQ(history->maxFileIndex(), c.maxFileIndex);
    EXPECT_EQ(history->canUndo(), c.currentStep > 0);
    EXPECT_EQ(history->canRedo(), c.currentStep < c.maxStep);
    EXPECT_EQ(stepsOnDisk(documents()), c.filesOnDisk);
    EXPECT_EQ(shownPicture(), c.shownPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FacUndoScriptTest,
    ::testing::Values(
        ScriptCase{"OpenAndTwoApplies", "aaa", "TTT", 2, 2, 2, {0, 1, 2}, 2},
        ScriptCase{"UndoStopsAtTheOpenedPhoto", "aaauuu", "TTTTTF", 0, 2, 2, {0, 1, 2}, 0},
        ScriptCase{"RedoReturnsToTheUndoneStep", "aaauur", "TTTTTT", 1, 2, 2, {0, 1, 2}, 1},
        ScriptCase{"RedoAtTheLastStepDoesNothing", "aar", "TTF", 1, 1, 1, {0, 1}, 1},
        ScriptCase{"ApplyAfterUndoDropsRedo", "aaaua", "TTTTT", 2, 2, 2, {0, 1, 2}, 3},
        ScriptCase{"DroppedStepsKeepTheirFiles", "aaaauua", "TTTTTTT", 2, 2, 3, {0, 1, 2, 3}, 4},
        ScriptCase{"ClearRemovesEveryWrittenIndex", "aaaauuac", "TTTTTTT-", -1, -1, -1, {}, 4},
        ScriptCase{"ClearedHistoryStartsAgainAtZero", "aaacaa", "TTT-TT", 1, 1, 1, {0, 1}, 4},
        ScriptCase{"EmptyHistoryRefusesUndoAndRedo", "ur", "FF", -1, -1, -1, {}, -1}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(FacUndoServiceTest, FirstImageAndCurrentPathFollowTheSteps) {
    EXPECT_TRUE(history->getFirstImage().isNull());
    EXPECT_TRUE(history->getCurrentImagePath().isEmpty());
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));
    EXPECT_TRUE(closeTo(centreColour(history->getFirstImage()), stepColour(0)));
    EXPECT_EQ(history->getCurrentImagePath(), documents() + "/nameUndoModifyImage1.jpg");
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(history->getCurrentImagePath(), documents() + "/nameUndoModifyImage0.jpg");
    // Step files are copies of photos that may come from locked albums.
    EXPECT_EQ(QFileInfo(stepFiles(documents(), 0)[0]).permissions() & 0x0077, 0);
}

TEST_F(FacUndoServiceTest, HandOverHistoryKeepsToItsOwnFolder) {
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));

    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
    auto handOverHistory = newHistory();
    EXPECT_EQ(handOverHistory->stepFolder(), handOver());
    ASSERT_TRUE(apply(*handOverHistory));
    // The hand-over ends while its history lives: the history stays in its folder.
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(false);
    ASSERT_TRUE(apply(*handOverHistory));
    EXPECT_EQ(stepsOnDisk(handOver()), (std::set<int>{0, 1}));
    ASSERT_TRUE(handOverHistory->undo());
    EXPECT_EQ(shownPicture(), 2);
    EXPECT_TRUE(closeTo(centreColour(handOverHistory->getFirstImage()), stepColour(2)));

    handOverHistory->clear();
    EXPECT_EQ(stepsOnDisk(handOver()), std::set<int>{});
    // The user's own edit lost nothing.
    EXPECT_EQ(stepsOnDisk(documents()), (std::set<int>{0, 1}));
    EXPECT_TRUE(closeTo(centreColour(history->getFirstImage()), stepColour(0)));
}

// Writes beyond a few bytes fail while it lives, as on a full disk.
class FileSizeLimit {
public:
    FileSizeLimit() {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit tiny = m_previous;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(FacUndoServiceTest, StepThatCannotBeWrittenChangesNothing) {
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(history->undo());  // step 2 stays reachable by redo
    LogCapture log;
    {
        FileSizeLimit full;
        EXPECT_FALSE(apply(*history));
    }
    EXPECT_TRUE(log.contains("undo step 2 could not be written"));
    EXPECT_EQ(history->currentStep(), 1);
    EXPECT_EQ(history->maxStep(), 2);
    EXPECT_EQ(history->maxFileIndex(), 2);
    EXPECT_EQ(leftovers(documents()), QStringList());
    // The old step 2 is intact: redo still shows it.
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(shownPicture(), 2);

    // A step index nothing held before leaves no partial files either.
    {
        FileSizeLimit full;
        EXPECT_FALSE(apply(*history));
    }
    EXPECT_EQ(history->maxFileIndex(), 2);
    EXPECT_EQ(stepsOnDisk(documents()), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(leftovers(documents()), QStringList());
}

TEST_F(FacUndoServiceTest, StepThatCannotBeReadKeepsThePhotoAndStep) {
    const struct {
        const char* name;
        int file;  // 0 working, 1 preview, 2 icon
        bool corrupt;
    } cases[] = {{"corrupt working rendition", 0, true}, {"missing preview", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history->clear();
        ASSERT_TRUE(apply(*history));
        ASSERT_TRUE(apply(*history));
        ASSERT_TRUE(apply(*history));
        const QString damaged = stepFiles(documents(), 1)[c.file];
        if (c.corrupt) {
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a picture");
        } else {
            ASSERT_TRUE(QFile::remove(damaged));
        }
        const qint64 shownKey = photo->modifyImage().cacheKey();
        LogCapture log;
        EXPECT_FALSE(history->undo());
        EXPECT_TRUE(log.contains("cannot read undo step file"));
        EXPECT_EQ(history->currentStep(), 2);
        EXPECT_EQ(photo->modifyImage().cacheKey(), shownKey);
        EXPECT_EQ(shownPicture(), applied - 1);
    }
}

TEST_F(FacUndoServiceTest, OrphanStepFilesAreRemovedAndOwnedOnesKept) {
    // Left over from an earlier run: steps 0..3 in Documents, 0..1 for another application, a
    // half-written step, and files that are no steps.
    auto earlier = newHistory();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(apply(*earlier));
    }
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(true);
    auto earlierHandOver = newHistory();
    ASSERT_TRUE(apply(*earlierHandOver));
    ASSERT_TRUE(apply(*earlierHandOver));
    CallFromUrlUtil::setCalledFromisCalledFromOtherApp(false);
    earlier.reset();
    earlierHandOver.reset();
    for (const QString& name :
         {QStringLiteral("nameUndoIconImage7.jpg.part"), QStringLiteral("notes.jpg"),
          QStringLiteral("nameUndoIconImage.jpg")}) {
        QFile file(documents() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The live history owns 0 and 1 of Documents.
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));
    EXPECT_EQ(FacUndoService::removeOrphanStepFiles(), 6 + 1 + 6);
    EXPECT_EQ(stepsOnDisk(documents()), (std::set<int>{0, 1}));
    EXPECT_EQ(stepsOnDisk(handOver()), std::set<int>{});
    EXPECT_TRUE(QFileInfo::exists(documents() + "/notes.jpg"));
    EXPECT_TRUE(QFileInfo::exists(documents() + "/nameUndoIconImage.jpg"));
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(shownPicture(), applied - 2);

    // At start-up no history lives: every step goes.
    history.reset();
    EXPECT_EQ(FacUndoService::removeOrphanStepFiles(), 6);
    EXPECT_EQ(stepsOnDisk(documents()), std::set<int>{});
}

TEST_F(FacUndoServiceTest, LoadsThatFinishBeforeTheWaitNeverHang) {
    // Tiny steps load faster than the caller reaches its wait.
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(history->undo());
        ASSERT_TRUE(history->redo());
    }
    EXPECT_EQ(history->currentStep(), 1);
    EXPECT_EQ(shownPicture(), 1);
}

TEST_F(FacUndoServiceTest, HistoryWithoutPhotoAddsAndLoadsNothing) {
    ASSERT_TRUE(apply(*history));
    ASSERT_TRUE(apply(*history));
    photo.reset();
    LogCapture log;
    EXPECT_FALSE(history->undo());
    EXPECT_FALSE(history->addStep());
    EXPECT_EQ(history->currentStep(), 1);
}

}  // namespace
