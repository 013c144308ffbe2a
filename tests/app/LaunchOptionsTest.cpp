#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    EXPECT_TRUE(parse({"--open=RpkResourceBatchController"}).debugScreenArgument.isEmpty());
    const LaunchOptions other = parse({"--open=HomeController"});
    EXPECT_TRUE(other.debugScreen.isEmpty());
    EXPECT_FALSE(other.error.isEmpty());
}

}  // namespace
