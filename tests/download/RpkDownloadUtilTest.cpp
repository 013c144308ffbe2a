/*
 * Checks that dataFilePath joins a relative name, nested segments included, onto the sandbox's
 * documents folder, and that asking for a path only computes it and creates no folder on disk.
 */
#include "download/RpkDownloadUtil.h"

#include <QDir>

#include "platform/core/Sandbox.h"
#include "support/PlatformTest.h"

namespace {

using RpkDownloadUtilTest = testsupport::PlatformTest;

TEST_F(RpkDownloadUtilTest, DataFilePathIsUnderDocumentsAndCreatesNothing) {
    const QString documents = platform::Sandbox::documentsPath();
    EXPECT_EQ(RpkDownloadUtil::dataFilePath(QStringLiteral("D2D_Files")),
              documents + QStringLiteral("/D2D_Files"));
    EXPECT_EQ(RpkDownloadUtil::dataFilePath(QStringLiteral("packs/a.zip")),
              documents + QStringLiteral("/packs/a.zip"));
    EXPECT_FALSE(QDir(documents).exists(QStringLiteral("D2D_Files")));
}

}  // namespace
