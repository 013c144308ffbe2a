/*
 * Tests the process-wide registry from BaseConfigController::shareManager() and the command
 * routing built on it. Objects are registered under an identifier, either directly or through
 * initWithControllerID. getControllerByID looks them up, and a later add under the same identifier
 * replaces the earlier one. An entry disappears when its object is destroyed, but not when a
 * replaced object is. sendCommand looks up the command's target and returns that target's
 * handleCommand answer, or std::nullopt when nothing able to handle it is registered. The registry
 * is shared by every test, so each test works under its own identifier prefix.
 */
#include "shell/base/BaseConfigController.h"

#include <QObject>

#include <memory>

#include <gtest/gtest.h>

#include "shell/base/BaseController.h"
#include "shell/base/BaseViewController.h"
#include "support/LogCapture.h"

namespace {

// A command that carries more than the base record, as real commands do.
class CountCommand : public BaseCommandBean {
public:
    using BaseCommandBean::BaseCommandBean;
    // Set to 2^40 below, so the answer shows that a value wider than 32 bits comes back whole.
    qint64 count = 0;
};

// Answers "count" with the command's count, keeps the last command, and answers nothing else.
class CountingController : public BaseController {
public:
    // The command is stored before the cast, so `last` records every command received, whether it
    // is answered or not. Only a CountCommand gets an answer.
    std::optional<BaseOutPutResultBean> handleCommand(
        const std::shared_ptr<BaseCommandBean>& command) override {
        last = command;
        if (auto counted = std::dynamic_pointer_cast<CountCommand>(command)) {
            return BaseOutPutResultBean(counted->count);
        }
        return std::nullopt;
    }
    std::shared_ptr<BaseCommandBean> last;
};

// A view-controller target that answers every command with -7, showing that routing reaches
// screens as well as plain controllers.
class AnsweringScreen : public BaseViewController {
public:
    std::optional<BaseOutPutResultBean> handleCommand(
        const std::shared_ptr<BaseCommandBean>&) override {
        return BaseOutPutResultBean(-7);
    }
};

BaseConfigController& registry() {
    return BaseConfigController::shareManager();
}

TEST(BaseConfigControllerTest, AddsReplacesFindsAndDeletesEntries) {
    QObject first;
    QObject second;
    registry().addBaseViewControllerControllerID(&first, QStringLiteral("registry.a"));
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.a")), &first);

    // Adding under an identifier already in use replaces its entry: the lookup now gives `second`.
    registry().addBaseViewControllerControllerID(&second, QStringLiteral("registry.a"));
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.a")), &second);

    registry().delBaseViewController(QStringLiteral("registry.a"));
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.a")), nullptr);
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.unknown")), nullptr);

    // An empty identifier is an identifier; a null one names nothing.
    registry().addBaseViewControllerControllerID(&first, QStringLiteral(""));
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("")), &first);
    EXPECT_EQ(registry().getControllerByID(QString()), nullptr);
    registry().delBaseViewController(QStringLiteral(""));

    // Each of the two invalid adds that follow, one with a null object and one with a null
    // identifier, is expected to write exactly one log line and register nothing.
    LogCapture log;
    registry().addBaseViewControllerControllerID(nullptr, QStringLiteral("registry.b"));
    registry().addBaseViewControllerControllerID(&first, QString());
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.b")), nullptr);
    EXPECT_EQ(log.lines().size(), 2);
}

TEST(BaseConfigControllerTest, AnEntryGoesWithItsObjectButNotWithAReplacedOne) {
    auto* plain = new QObject;
    registry().addBaseViewControllerControllerID(plain, QStringLiteral("registry.plain"));
    // Deleting a plain QObject is enough to drop its entry.
    delete plain;
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.plain")), nullptr);

    {
        BaseController controller;
        controller.initWithControllerID(QStringLiteral("registry.base"));
        EXPECT_EQ(controller.controllerID(), QStringLiteral("registry.base"));
        EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.base")), &controller);
    }
    // The controller left scope at the closing brace, and its entry went with it.
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.base")), nullptr);

    auto* earlier = new BaseViewController;
    earlier->initWithControllerID(QStringLiteral("registry.screen"));
    BaseViewController later;
    later.initWithControllerID(QStringLiteral("registry.screen"));
    // `earlier` was replaced by `later` under the same identifier. Destroying it must not remove
    // `later`'s entry.
    delete earlier;
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("registry.screen")), &later);
}

TEST(BaseConfigControllerTest, NullIdentifierRegistersNothing) {
    BaseController controller;
    controller.initWithControllerID(QString());
    EXPECT_TRUE(controller.controllerID().isNull());
    // A null identifier must not be turned into the empty one.
    EXPECT_EQ(registry().getControllerByID(QStringLiteral("")), nullptr);
}

TEST(BaseConfigControllerTest, SendCommandReachesTheRegisteredHandler) {
    CountingController counter;
    counter.initWithControllerID(QStringLiteral("send.counter"));
    AnsweringScreen screen;
    screen.initWithControllerID(QStringLiteral("send.screen"));
    BaseController silent;  // registered, but handles no commands
    silent.initWithControllerID(QStringLiteral("send.silent"));
    // Registered, but not a controller, so a command sent to it gets no answer.
    QObject plain;
    registry().addBaseViewControllerControllerID(&plain, QStringLiteral("send.plain"));

    auto counted =
        std::make_shared<CountCommand>(QStringLiteral("send.counter"), QStringLiteral("count"));
    counted->count = qint64(1) << 40;
    // The screen sends and the counter answers. The result is the command's own count, 2^40.
    EXPECT_EQ(screen.sendCommand(counted), BaseOutPutResultBean(qint64(1) << 40));
    EXPECT_EQ(counter.last, counted);  // the handler may keep the record it got

    const auto plainCommand =
        std::make_shared<BaseCommandBean>(QStringLiteral("send.counter"), QStringLiteral("other"));
    EXPECT_EQ(screen.sendCommand(plainCommand), std::nullopt);  // the handler answers nothing
    EXPECT_EQ(counter.last, plainCommand);

    const auto toScreen =
        std::make_shared<BaseCommandBean>(QStringLiteral("send.screen"), QStringLiteral("any"));
    // The reverse direction: the counter sends to the screen, which answers -7.
    EXPECT_EQ(counter.sendCommand(toScreen), BaseOutPutResultBean(-7));

    // Three targets with no answer: an unregistered identifier, a controller that handles nothing,
    // and a plain object.
    for (const char* target : {"send.nobody", "send.silent", "send.plain"}) {
        SCOPED_TRACE(target);
        const auto command =
            std::make_shared<BaseCommandBean>(QString::fromLatin1(target), QStringLiteral("count"));
        EXPECT_EQ(counter.sendCommand(command), std::nullopt);
    }
    // A null command also gives std::nullopt.
    EXPECT_EQ(counter.sendCommand(nullptr), std::nullopt);
}

}  // namespace
