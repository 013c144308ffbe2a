/*
 * Checks the service that reads every row of pelmora_setting into shared PubSettingDO records and
 * writes one record's show_hint and show_advertisement back to row pid 1 only. Numeric text reads
 * as its number and NULL reads as 0. A missing table gives an empty list and a failed update, both
 * with log lines.
 */
#include "shell/storage/PubDBService.h"

#include <gtest/gtest.h>

#include "shell/storage/PubSettingDO.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"

namespace {

using PubDBServiceTest = testsupport::PlatformTest;

TEST_F(PubDBServiceTest, ThePackagedRowReadsAndWritesBackInPlace) {
    PubDBService service;
    QList<std::shared_ptr<PubSettingDO>> settings = service.getSettingInfo();
    ASSERT_EQ(settings.size(), 1);
    EXPECT_TRUE(settings[0]->showHint());
    EXPECT_TRUE(settings[0]->hasAdvertisement());

    // Opposite values show the two flags are bound in the right order.
    settings[0]->setShowHint(false);
    // show_hint is now false and show_advertisement still true, so a swapped binding would show in
    // the stored row.
    ASSERT_TRUE(service.updateSettinginfo(*settings[0]));
    const std::optional<SqlRows> stored = service.executeQuery(
        QStringLiteral("select show_hint, typeof(show_hint) as kind, show_advertisement from "
                       "pelmora_setting where pid = 1"));
    ASSERT_TRUE(stored && stored->size() == 1);
    EXPECT_EQ(stored->first().value(QStringLiteral("show_hint")).toLongLong(), 0);
    // The flag is stored as an integer, not as text.
    EXPECT_EQ(stored->first().value(QStringLiteral("kind")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(stored->first().value(QStringLiteral("show_advertisement")).toLongLong(), 1);

    // A new service reads the written value back from the database.
    settings = PubDBService().getSettingInfo();
    ASSERT_EQ(settings.size(), 1);
    EXPECT_FALSE(settings[0]->showHint());
    EXPECT_TRUE(settings[0]->hasAdvertisement());
}

TEST_F(PubDBServiceTest, EveryRowIsReadInOrderButOnlyRowOneIsWritten) {
    PubDBService service;
    ASSERT_TRUE(service.executeNonQuery(
        QStringLiteral("insert into pelmora_setting (pid, show_hint, show_advertisement) values "
                       "(2, '1', null)")));
    QList<std::shared_ptr<PubSettingDO>> settings = service.getSettingInfo();
    ASSERT_EQ(settings.size(), 2);
    EXPECT_TRUE(settings[1]->showHint()) << "a numeric text reads as its number";
    EXPECT_FALSE(settings[1]->hasAdvertisement()) << "NULL reads as 0";

    PubSettingDO off;
    // A default record has both flags off; the update touches row 1 only, so row 2 keeps its flag.
    ASSERT_TRUE(service.updateSettinginfo(off));
    settings = service.getSettingInfo();
    ASSERT_EQ(settings.size(), 2);
    EXPECT_FALSE(settings[0]->showHint());
    EXPECT_FALSE(settings[0]->hasAdvertisement());
    EXPECT_TRUE(settings[1]->showHint());
}

TEST_F(PubDBServiceTest, AMissingTableGivesAnEmptyListAndAFailedUpdate) {
    PubDBService service;
    ASSERT_TRUE(service.executeNonQuery(QStringLiteral("drop table pelmora_setting")));
    LogCapture capture;
    EXPECT_TRUE(service.getSettingInfo().isEmpty());
    EXPECT_FALSE(service.updateSettinginfo(PubSettingDO()));
    EXPECT_FALSE(capture.lines().isEmpty());
}

}  // namespace
