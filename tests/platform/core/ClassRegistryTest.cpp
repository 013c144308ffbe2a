/*
 * Exercises a name-to-factory registry for QObject subclasses. Classes registered by template or
 * by a factory lambda are created by name, unknown or incomplete entries are reported through the
 * log, and registering a name again replaces its factory. The typed create checks that the made
 * object has the requested type and deletes it when it does not. The alive counter on
 * RegistryTestOtherScreen makes that deletion visible. The registry is reached only through static
 * calls, so each test registers its own distinct names.
 */
#include "platform/core/ClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/LogCapture.h"

namespace {

using platform::ClassRegistry;

// Q_OBJECT gives the class the meta-object that qobject_cast needs to recognize a created
// instance; the moc include at the end of the file supplies it.
class RegistryTestScreen : public QObject {
    Q_OBJECT
};

TEST(ClassRegistryTest, RegisteredClassesAreCreatedByName) {
    ClassRegistry::registerClass<RegistryTestScreen>(QStringLiteral("RegistryTestScreen"));
    ClassRegistry::registerClass(QStringLiteral("RegistryTestNamed"), [] {
        auto* object = new QObject;
        object->setObjectName(QStringLiteral("made by factory"));
        return object;
    });
    EXPECT_TRUE(ClassRegistry::contains(QStringLiteral("RegistryTestScreen")));

    // The caller owns what create returns, so each made object is held in a unique_ptr and deleted
    // with it.
    std::unique_ptr<QObject> screen(ClassRegistry::create(QStringLiteral("RegistryTestScreen")));
    EXPECT_NE(qobject_cast<RegistryTestScreen*>(screen.get()), nullptr);
    std::unique_ptr<QObject> named(ClassRegistry::create(QStringLiteral("RegistryTestNamed")));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->objectName(), QStringLiteral("made by factory"));
    std::unique_ptr<QObject> another(ClassRegistry::create(QStringLiteral("RegistryTestScreen")));
    EXPECT_NE(another.get(), screen.get()) << "every create makes a new object";
}

TEST(ClassRegistryTest, UnknownNamesGiveNullAndALogLine) {
    LogCapture capture;
    EXPECT_FALSE(ClassRegistry::contains(QStringLiteral("RegistryTestUnknown")));
    EXPECT_EQ(ClassRegistry::create(QStringLiteral("RegistryTestUnknown")), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("RegistryTestUnknown")));
}

class RegistryTestOtherScreen : public QObject {
    Q_OBJECT
public:
    RegistryTestOtherScreen() { ++alive; }
    ~RegistryTestOtherScreen() override { --alive; }
    // Counts live instances, so the test can see whether an object of the wrong type was deleted;
    // inline static needs no separate definition.
    static inline int alive = 0;
};

TEST(ClassRegistryTest, TypedCreateGivesATOrNullWithOneLogLine) {
    ClassRegistry::registerClass<RegistryTestScreen>(QStringLiteral("RegistryTestTyped"));
    ClassRegistry::registerClass<RegistryTestOtherScreen>(QStringLiteral("RegistryTestWrongType"));
    ClassRegistry::registerClass(QStringLiteral("RegistryTestMakesNothing"),
                                 []() -> QObject* { return nullptr; });
    {
        LogCapture capture;
        std::unique_ptr<RegistryTestScreen> good(
            ClassRegistry::create<RegistryTestScreen>(QStringLiteral("RegistryTestTyped")));
        EXPECT_NE(good, nullptr);
        // Asking for a base class of the registered type succeeds too.
        std::unique_ptr<QObject> base(
            ClassRegistry::create<QObject>(QStringLiteral("RegistryTestTyped")));
        EXPECT_NE(qobject_cast<RegistryTestScreen*>(base.get()), nullptr);
        EXPECT_TRUE(capture.lines().isEmpty());
    }
    // The names cover an unregistered name, a class of another type and a factory that returns
    // null. All three must look the same to the caller: null and one identical log line.
    for (const char* name :
         {"RegistryTestTypedUnknown", "RegistryTestWrongType", "RegistryTestMakesNothing"}) {
        SCOPED_TRACE(name);
        LogCapture capture;
        EXPECT_EQ(ClassRegistry::create<RegistryTestScreen>(QString::fromLatin1(name)), nullptr);
        EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Not available yet: ") + name});
        EXPECT_EQ(RegistryTestOtherScreen::alive, 0) << "an object of the wrong type is deleted";
        // Quiet drops the log line, but the result is still null and an object of the wrong type
        // is still deleted.
        LogCapture quiet;
        EXPECT_EQ(ClassRegistry::create<RegistryTestScreen>(QString::fromLatin1(name),
                                                            ClassRegistry::IfMissing::Quiet),
                  nullptr);
        EXPECT_TRUE(quiet.lines().isEmpty());
        EXPECT_EQ(RegistryTestOtherScreen::alive, 0);
    }
}

TEST(ClassRegistryTest, ALaterRegistrationReplacesTheEarlierOne) {
    LogCapture capture;
    ClassRegistry::registerClass(QStringLiteral("RegistryTestTwice"), [] { return new QObject; });
    ClassRegistry::registerClass<RegistryTestScreen>(QStringLiteral("RegistryTestTwice"));
    std::unique_ptr<QObject> made(ClassRegistry::create(QStringLiteral("RegistryTestTwice")));
    EXPECT_NE(qobject_cast<RegistryTestScreen*>(made.get()), nullptr);
    // Replacing a registration is allowed, but it is reported.
    EXPECT_TRUE(capture.contains(QStringLiteral("registered again")));
}

TEST(ClassRegistryTest, IncompleteRegistrationsAreRefused) {
    LogCapture capture;
    // An empty name and an empty factory are each refused with one log line, two in total, and
    // neither becomes a registered name.
    ClassRegistry::registerClass(QString(), [] { return new QObject; });
    ClassRegistry::registerClass(QStringLiteral("RegistryTestEmpty"), {});
    EXPECT_FALSE(ClassRegistry::contains(QString()));
    EXPECT_FALSE(ClassRegistry::contains(QStringLiteral("RegistryTestEmpty")));
    EXPECT_EQ(capture.lines().size(), 2);
}

}  // namespace

#include "ClassRegistryTest.moc"
