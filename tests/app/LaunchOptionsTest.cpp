/*
 * Checks how LaunchOptions::fromArguments reads the --open option. A screen name may be followed
 * by a colon and an argument. Only the pack-list screen is accepted, and for it only the resource
 * types listed below. Anything else leaves debugScreen empty and puts a message in error. Each
 * case builds an argv the way a real command line arrives.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Arguments are taken by value so their strings outlive argv, whose pointers come from those
// strings' data(). The program name goes first, where argv[0] sits in a real launch.
LaunchOptions parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "pelmora");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    return LaunchOptions::fromArguments(int(argv.size()), argv.data());
}

TEST(LaunchOptionsTest, OpenAcceptsOnlyTheDebugScreens) {
    const LaunchOptions type = parse({"--open=RpkResourceBatchController:CARDSCENE"});
    EXPECT_EQ(type.debugScreen, QStringLiteral("RpkResourceBatchController"));
    EXPECT_EQ(type.debugScreenArgument, QStringLiteral("CARDSCENE"));
    EXPECT_TRUE(type.error.isEmpty());
    // Without a colon the screen opens with an empty argument rather than being refused.
    EXPECT_TRUE(parse({"--open=RpkResourceBatchController"}).debugScreenArgument.isEmpty());
    // A real screen that is not a debug screen is refused, not opened.
    const LaunchOptions other = parse({"--open=HomeController"});
    EXPECT_TRUE(other.debugScreen.isEmpty());
    EXPECT_FALSE(other.error.isEmpty());
}

// The resource types the tools and the collage backgrounds read, as the server names them.
const QStringList kResourceTypes = {
    QStringLiteral("NORMALFRAME"), QStringLiteral("TEXTUREFRAME"), QStringLiteral("ALBUMFRAME"),
    QStringLiteral("CARDSCENE"),   QStringLiteral("CLASSICSCENE"), QStringLiteral("HOLIDAYSCENE"),
    QStringLiteral("BLUSH"),       QStringLiteral("WIG"),          QStringLiteral("PUPIL"),
    QStringLiteral("EYELASH"),     QStringLiteral("EYEBROW"),      QStringLiteral("EYESHADOW"),
    QStringLiteral("JIGTEMP"),     QStringLiteral("JIGFREE")};

TEST(LaunchOptionsTest, EveryResourceTypeOpensThePackList) {
    for (const QString& type : kResourceTypes) {
        const LaunchOptions options =
            parse({"--open=RpkResourceBatchController:" + type.toStdString()});
        EXPECT_EQ(options.debugScreenArgument, type);
        EXPECT_TRUE(options.error.isEmpty()) << options.error.toStdString();
    }
}

TEST(LaunchOptionsTest, AnUnknownResourceTypeIsNamedWithTheKnownOnes) {
    // A name that is no type, the right type in lower case (so matching is case-sensitive) and a
    // path-like value are each refused.
    for (const char* type : {"FRAME", "wig", "../WIG"}) {
        SCOPED_TRACE(type);
        const LaunchOptions options =
            parse({std::string("--open=RpkResourceBatchController:") + type});
        EXPECT_TRUE(options.debugScreen.isEmpty()) << "no pack list opens";
        EXPECT_TRUE(options.error.contains(
            QStringLiteral("unknown resource type %1").arg(QString::fromLatin1(type))))
            << options.error.toStdString();
        EXPECT_FALSE(options.error.contains(QStringLiteral("server")));
        // The message lists every accepted type, so the user sees what would have worked.
        for (const QString& known : kResourceTypes) {
            EXPECT_TRUE(options.error.contains(known)) << known.toStdString();
        }
    }
}

}  // namespace
