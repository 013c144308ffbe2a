/*
 * These tests cover RpkIndexArchive's encode and decode. They check that a round trip keeps each
 * field and the order of the entries. They check that entries whose path leaves the resource
 * folders are dropped with a log line. They check that damaged archives are either refused whole
 * or decode to an empty list. Every damaged archive is made from a good one-entry archive, some of
 * them by rewriting its binary plist tree with libplist in `edited`.
 */
#include "download/store/RpkIndexArchive.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include "download/store/EncodedDownloadImage.h"
#include "support/LogCapture.h"

namespace {

// Sets only the id, the path, restype WIG and filetype PNG. Every other field stays unset, so the
// round trip can show that unset fields come back unset.
std::shared_ptr<EncodedDownloadImage> entry(const QString& id, const QString& path) {
    auto e = std::make_shared<EncodedDownloadImage>();
    e->setResId(id);
    e->setRestype(QStringLiteral("WIG"));
    e->setFiletype(QStringLiteral("PNG"));
    e->setPath(path);
    return e;
}

// Re-encodes an archive after `change` edited its plist tree.
QByteArray edited(const QByteArray& archive, const std::function<void(plist_t root)>& change) {
    plist_t root = nullptr;
    // Callers here only pass a good archive from encode, so root is a parsed dictionary that
    // `change` can edit.
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    change(root);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // QByteArray copies the bytes, so the libplist buffer can be freed right after. The tree is
    // freed last, once nothing reads it.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

// In this keyed archive, `$objects` is the object table that the `$top` references index into.
plist_t objectsOf(plist_t root) {
    return plist_dict_get_item(root, "$objects");
}

// `full` sets every field, with the icon URL as the literal text "<null>". `sparse` sets only what
// `entry` sets. `twin` repeats full's path under a non-ASCII id. All three must come back equal
// and in order. The last line checks that an empty list encodes to an archive that decodes as an
// empty list, not as nothing.
TEST(RpkIndexArchiveTest, RoundTripKeepsEveryValueAndTheOrder) {
    auto full = entry(QStringLiteral("wig-1"), QStringLiteral("/downloads/WIG/wig-1.png"));
    full->setReleaseDate(QStringLiteral("2013-05-01"));
    full->setDlCount(QStringLiteral("12"));
    full->setRate(QStringLiteral("4.5"));
    full->setDlUrl(QStringLiteral("http://127.0.0.1/f/wig-1.png"));
    full->setIconUrl(QStringLiteral("<null>"));
    full->setBatchId(QStringLiteral("b1"));
    full->setIsNew(true);
    auto sparse = entry(QStringLiteral("pack-2"), QStringLiteral("/downloads/CARDSCENE/pack-2"));
    sparse->setRestype(QStringLiteral("CARDSCENE"));
    sparse->setFiletype(QStringLiteral("ZIP"));
    auto twin = entry(QStringLiteral("wig-1"), QStringLiteral("/downloads/WIG/wig-1.png"));
    twin->setResId(QStringLiteral("wig-1 é"));

    const QByteArray archive = RpkIndexArchive::encode({full, sparse, twin});
    // `bplist00` is the header of a binary property list.
    ASSERT_TRUE(archive.startsWith("bplist00"));
    const auto back = RpkIndexArchive::decode(archive);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3);
    EXPECT_EQ(*back->at(0), *full);
    EXPECT_TRUE(back->at(0)->isNew());
    EXPECT_EQ(*back->at(1), *sparse);
    // An unset release date must come back null, not as an empty string.
    EXPECT_TRUE(back->at(1)->releaseDate().isNull());
    EXPECT_FALSE(back->at(1)->isNew());
    EXPECT_EQ(back->at(2)->resId(), QStringLiteral("wig-1 é"));
    EXPECT_TRUE(RpkIndexArchive::decode(RpkIndexArchive::encode({}))->isEmpty());
}

// Of the seven paths only `/downloads/WIG/ok.png` survives. The others are a `..` climb out, a
// path outside the folders, a path without the leading slash, the folder itself, a nested
// subfolder and an empty path. All seven share the id "id", so only the path decides which entries
// are dropped.
TEST(RpkIndexArchiveTest, EntriesWhosePathLeavesTheResourceFoldersAreDropped) {
    LogCapture log;
    const QStringList paths = {QStringLiteral("/downloads/WIG/../../../Documents/db.sqlite"),
                               QStringLiteral("/etc/passwd"),
                               QStringLiteral("downloads/WIG/a.png"),
                               QStringLiteral("/downloads/WIG"),
                               QStringLiteral("/downloads/WIG/a/b.png"),
                               QString(),
                               QStringLiteral("/downloads/WIG/ok.png")};
    RpkIndexArchive::EntryList entries;
    for (const QString& path : paths) {
        entries.append(entry(QStringLiteral("id"), path));
    }
    const auto back = RpkIndexArchive::decode(RpkIndexArchive::encode(entries));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->first()->path(), QStringLiteral("/downloads/WIG/ok.png"));
    EXPECT_TRUE(log.contains(QStringLiteral("leaves the resource folders")));
}

struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray& good)> make;
    // Whole archive refused (nothing) or only the entry dropped (an empty list).
    bool refusedWhole;
};

class RpkIndexArchiveDamageTest : public ::testing::TestWithParam<Damage> {};

// The good archive holds a single entry with id "a". When `refusedWhole` is false, the archive
// must be accepted but that entry dropped.
TEST_P(RpkIndexArchiveDamageTest, IsRefusedWithoutEntries) {
    LogCapture log;
    const QByteArray good = RpkIndexArchive::encode(
        {entry(QStringLiteral("a"), QStringLiteral("/downloads/WIG/a.png"))});
    const auto back = RpkIndexArchive::decode(GetParam().make(good));
    if (GetParam().refusedWhole) {
        EXPECT_FALSE(back);
    } else {
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEmpty());
    }
}

// The first four rows break the file itself and must be refused whole: no bytes, the first half of
// the archive, the binary header followed by three 0xff bytes (11 bytes), and an XML plist, which
// is refused because it is not binary.
INSTANTIATE_TEST_SUITE_P(
    Files, RpkIndexArchiveDamageTest,
    ::testing::Values(
        Damage{"Empty", [](const QByteArray&) { return QByteArray(); }, true},
        Damage{"Truncated", [](const QByteArray& good) { return good.left(good.size() / 2); },
               true},
        Damage{"Garbage", [](const QByteArray&) { return QByteArray("bplist00\xff\xff\xff", 11); },
               true},
        Damage{"XmlPlist",
               [](const QByteArray&) { return QByteArray("<?xml version=\"1.0\"?><plist/>"); },
               true},
        Damage{"OtherArchiver",
               [](const QByteArray& good) {
                   return edited(good, [](plist_t root) {
                       // Changes the `$archiver` name; an archive from any other archiver is
                       // refused whole.
                       plist_dict_set_item(root, "$archiver", plist_new_string("Other"));
                   });
               },
               true},
        Damage{"TopIsNotAnArray",
               [](const QByteArray& good) {
                   return edited(good, [](plist_t root) {
                       // Points the list reference in `$top` at object 0, which this row expects
                       // not to be the entry array.
                       plist_dict_set_item(plist_dict_get_item(root, "$top"),
                                           "ResourceDownloadArray", plist_new_uid(0));
                   });
               },
               true},
        Damage{"ReferenceOutOfRange",
               [](const QByteArray& good) {
                   return edited(good, [](plist_t root) {
                       // Points the list reference at index 100000, past the end of this small
                       // `$objects` table.
                       plist_dict_set_item(plist_dict_get_item(root, "$top"),
                                           "ResourceDownloadArray", plist_new_uid(100000));
                   });
               },
               true},
        Damage{"EntryOfAnotherClass",
               [](const QByteArray& good) {
                   // Renames each EncodedDownloadImage class record to NSURL. The archive stays
                   // acceptable, but its entry is of the wrong class and is dropped.
                   return edited(good, [](plist_t root) {
                       const plist_t objects = objectsOf(root);
                       for (uint32_t i = 0; i < plist_array_get_size(objects); ++i) {
                           plist_t name =
                               plist_dict_get_item(plist_array_get_item(objects, i), "$classname");
                           if (name &&
                               plist_string_val_compare(name, "EncodedDownloadImage") == 0) {
                               plist_set_string_val(name, "NSURL");
                           }
                       }
                   });
               },
               false},
        Damage{"TextThatIsANumber",
               [](const QByteArray& good) {
                   // Replaces the string "a", which is the entry's id, with the integer 7. The
                   // path ends in "a.png", so it does not match. The entry is dropped and the
                   // archive is kept.
                   return edited(good, [](plist_t root) {
                       const plist_t objects = objectsOf(root);
                       for (uint32_t i = 0; i < plist_array_get_size(objects); ++i) {
                           plist_t object = plist_array_get_item(objects, i);
                           if (plist_string_val_compare(object, "a") == 0) {
                               plist_array_set_item(objects, plist_new_uint(7), i);
                           }
                       }
                   });
               },
               false}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
