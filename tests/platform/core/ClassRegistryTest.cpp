#include "platform/core/ClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/LogCapture.h"

namespace {

using platform::ClassRegistry;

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

TEST(ClassRegistryTest, ALaterRegistrationReplacesTheEarlierOne) {
    LogCapture capture;
    ClassRegistry::registerClass(QStringLiteral("RegistryTestTwice"), [] { return new QObject; });
    ClassRegistry::registerClass<RegistryTestScreen>(QStringLiteral("RegistryTestTwice"));
    std::unique_ptr<QObject> made(ClassRegistry::create(QStringLiteral("RegistryTestTwice")));
    EXPECT_NE(qobject_cast<RegistryTestScreen*>(made.get()), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("registered again")));
}

TEST(ClassRegistryTest, IncompleteRegistrationsAreRefused) {
    LogCapture capture;
    ClassRegistry::registerClass(QString(), [] { return new QObject; });
    ClassRegistry::registerClass(QStringLiteral("RegistryTestEmpty"), {});
    EXPECT_FALSE(ClassRegistry::contains(QString()));
    EXPECT_FALSE(ClassRegistry::contains(QStringLiteral("RegistryTestEmpty")));
    EXPECT_EQ(capture.lines().size(), 2);
}

}  // namespace

#include "ClassRegistryTest.moc"
