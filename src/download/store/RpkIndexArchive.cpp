/*
 * Turns the installed-resource index into a binary property list in NSKeyedArchiver layout, and
 * reads one back. The top dict's root key refers by UID to an array object; its NS.objects holds
 * the UIDs of entry dicts, and each entry refers by UID to one string per text field.
 * ArchiveWriter builds the shared "$objects" table, storing each distinct string and class
 * description once, and ArchiveReader resolves UIDs against that table with a range check. decode
 * refuses a file with a wrong header, size, archiver or root class. It skips, with a log line,
 * each entry that does not read as a resource or whose path fails RpkInputCheck::isResourcePath.
 */
#include "download/store/RpkIndexArchive.h"

#include <plist/plist.h>

#include <QHash>

#include <array>
#include <utility>

#include "download/store/EncodedDownloadImage.h"
#include "download/store/RpkInputCheck.h"
#include "platform/core/Log.h"
#include "shell/storage/PlistTree.h"

namespace {

constexpr QLatin1String kArchiver{"NSKeyedArchiver"};
constexpr uint64_t kArchiveVersion = 100000;
constexpr QLatin1String kNullObject{"$null"};
constexpr QLatin1String kEntryClass{"EncodedDownloadImage"};
constexpr QLatin1String kIsNewKey{"kEncodeDownloadIsNew"};

// The text fields in the order they are archived.
using Getter = QString (EncodedDownloadImage::*)() const;
using Setter = void (EncodedDownloadImage::*)(const QString&);
// Pairs each archive key with a getter and a setter, so encode and readEntry walk the same ten
// fields in the same order.
struct TextField {
    QLatin1String key;
    Getter get;
    Setter set;
};
const std::array<TextField, 10> kTextFields = {{
    {QLatin1String("kEncodeDownloadResId"), &EncodedDownloadImage::resId,
     &EncodedDownloadImage::setResId},
    {QLatin1String("kEncodeDownloadReleaseDate"), &EncodedDownloadImage::releaseDate,
     &EncodedDownloadImage::setReleaseDate},
    {QLatin1String("kEncodeDownloadDlCount"), &EncodedDownloadImage::dlCount,
     &EncodedDownloadImage::setDlCount},
    {QLatin1String("kEncodeDownloadRate"), &EncodedDownloadImage::rate,
     &EncodedDownloadImage::setRate},
    {QLatin1String("kEncodeDownloadDlUrl"), &EncodedDownloadImage::dlUrl,
     &EncodedDownloadImage::setDlUrl},
    {QLatin1String("kEncodeDownloadIconUrl"), &EncodedDownloadImage::iconUrl,
     &EncodedDownloadImage::setIconUrl},
    {QLatin1String("kEncodeDownloadRestype"), &EncodedDownloadImage::restype,
     &EncodedDownloadImage::setRestype},
    {QLatin1String("kEncodeDownloadFiletype"), &EncodedDownloadImage::filetype,
     &EncodedDownloadImage::setFiletype},
    {QLatin1String("kEncodeDownloadBatchId"), &EncodedDownloadImage::batchId,
     &EncodedDownloadImage::setBatchId},
    {QLatin1String("kEncodeDownloadPath"), &EncodedDownloadImage::path,
     &EncodedDownloadImage::setPath},
}};

QString stringValue(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // A node that is not a string gives no pointer and becomes a null QString. The explicit length
    // is used rather than relying on a terminator.
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

// Builds the "$objects" table while entries are archived.
class ArchiveWriter {
public:
    ArchiveWriter() : m_objects(plist_new_array()) {
        // Slot 0 holds "$null", so UID 0 means an absent text. string() returns 0 for a null
        // QString and isNullReference treats 0 as null.
        plist_array_append_item(m_objects, plist_new_string("$null"));
    }
    ~ArchiveWriter() {
        if (m_objects) {
            plist_free(m_objects);
        }
    }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Appends a node and answers its UID.
    uint64_t add(plist_t node) {
        plist_array_append_item(m_objects, node);
        // A UID is the node's index in "$objects". The first add after construction returns 1.
        return plist_array_get_size(m_objects) - 1;
    }
    // A placeholder filled in later with `set` (the array precedes its elements).
    uint64_t reserve() { return add(plist_new_bool(0)); }
    void set(uint64_t uid, plist_t node) { plist_array_set_item(m_objects, node, uint32_t(uid)); }

    uint64_t string(const QString& text) {
        // Only a null QString maps to $null. An empty but non-null text gets its own string
        // object.
        if (text.isNull()) {
            return 0;
        }
        // Equal texts share one object. Ten entries with the same type store that type once.
        if (const auto found = m_strings.constFind(text); found != m_strings.cend()) {
            return *found;
        }
        const uint64_t uid = add(plist_new_string(text.toUtf8().constData()));
        m_strings.insert(text, uid);
        return uid;
    }
    uint64_t classUid(const char* name, std::initializer_list<const char*> classes) {
        const QString key = QString::fromLatin1(name);
        // Each class description is written once and reused by every object of that class.
        if (const auto found = m_classes.constFind(key); found != m_classes.cend()) {
            return *found;
        }
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(name));
        plist_t chain = plist_new_array();
        for (const char* c : classes) {
            plist_array_append_item(chain, plist_new_string(c));
        }
        plist_dict_set_item(description, "$classes", chain);
        const uint64_t uid = add(description);
        m_classes.insert(key, uid);
        return uid;
    }
    // Hands the table to the caller and leaves nullptr, so the destructor frees nothing
    // afterwards.
    plist_t take() { return std::exchange(m_objects, nullptr); }

private:
    plist_t m_objects;
    QHash<QString, uint64_t> m_strings;
    QHash<QString, uint64_t> m_classes;
};

// Reads objects out of a decoded "$objects" table.
class ArchiveReader {
public:
    explicit ArchiveReader(plist_t objects)
        : m_objects(objects), m_count(plist_array_get_size(objects)) {}

    // The object a UID node refers to, or nullptr when the node is no UID or out of range.
    plist_t resolve(plist_t reference) const {
        if (!reference || plist_get_node_type(reference) != PLIST_UID) {
            return nullptr;
        }
        uint64_t uid = 0;
        plist_get_uid_val(reference, &uid);
        // A UID at or past the table's size resolves to nullptr and is never read.
        return uid < m_count ? plist_array_get_item(m_objects, uint32_t(uid)) : nullptr;
    }
    bool isNullReference(plist_t reference) const {
        if (!reference || plist_get_node_type(reference) != PLIST_UID) {
            return false;
        }
        uint64_t uid = 0;
        plist_get_uid_val(reference, &uid);
        // UID 0 is always null. So is any UID that points at a "$null" string.
        if (uid == 0) {
            return true;
        }
        plist_t object = resolve(reference);
        return object && plist_get_node_type(object) == PLIST_STRING &&
               stringValue(object) == kNullObject;
    }
    // The class name of an archived object (a dict with "$class"), or an empty text.
    QString className(plist_t object) const {
        if (!object || plist_get_node_type(object) != PLIST_DICT) {
            return {};
        }
        plist_t description = resolve(plist_dict_get_item(object, "$class"));
        if (!description || plist_get_node_type(description) != PLIST_DICT) {
            return {};
        }
        plist_t name = plist_dict_get_item(description, "$classname");
        return name && plist_get_node_type(name) == PLIST_STRING ? stringValue(name) : QString();
    }
    // A text member: absent for a missing key or the null reference; nothing when it holds
    // anything but a string.
    std::optional<QString> text(plist_t entry, const QLatin1String& key) const {
        // Three outcomes: a null QString for a missing key or a null reference; the text of a
        // plain string or of an NSString dict's NS.string; nullopt for anything else, which makes
        // readEntry reject the entry.
        plist_t reference = plist_dict_get_item(entry, key.data());
        if (!reference || isNullReference(reference)) {
            return QString();
        }
        plist_t object = resolve(reference);
        if (!object) {
            return std::nullopt;
        }
        if (plist_get_node_type(object) == PLIST_STRING) {
            return stringValue(object);
        }
        const QString cls = className(object);
        if (cls == QLatin1String("NSString") || cls == QLatin1String("NSMutableString")) {
            plist_t inner = plist_dict_get_item(object, "NS.string");
            if (inner && plist_get_node_type(inner) == PLIST_STRING) {
                return stringValue(inner);
            }
        }
        return std::nullopt;
    }

private:
    plist_t m_objects;
    uint64_t m_count;
};

// An entry must be of the entry class and all ten texts must read. A missing isNew leaves it
// false; a non-boolean isNew rejects the entry.
std::shared_ptr<EncodedDownloadImage> readEntry(const ArchiveReader& reader, plist_t object) {
    if (reader.className(object) != kEntryClass) {
        return nullptr;
    }
    auto entry = std::make_shared<EncodedDownloadImage>();
    for (const TextField& field : kTextFields) {
        const std::optional<QString> value = reader.text(object, field.key);
        if (!value) {
            return nullptr;
        }
        ((*entry).*field.set)(*value);
    }
    plist_t isNew = plist_dict_get_item(object, kIsNewKey.data());
    if (isNew) {
        if (plist_get_node_type(isNew) != PLIST_BOOLEAN) {
            return nullptr;
        }
        uint8_t flag = 0;
        plist_get_bool_val(isNew, &flag);
        entry->setIsNew(flag != 0);
    }
    return entry;
}

}  // namespace

QByteArray RpkIndexArchive::encode(const EntryList& entries) {
    ArchiveWriter writer;
    const uint64_t arrayUid = writer.reserve();
    plist_t references = plist_new_array();
    for (const std::shared_ptr<EncodedDownloadImage>& entry : entries) {
        // Null pointers in the list are skipped, so the archive may hold fewer entries than the
        // list.
        if (!entry) {
            continue;
        }
        // The entry's UID is reserved before its strings, and the finished dict is put into that
        // slot at the end.
        const uint64_t entryUid = writer.reserve();
        plist_array_append_item(references, plist_new_uid(entryUid));
        plist_t object = plist_new_dict();
        for (const TextField& field : kTextFields) {
            plist_dict_set_item(object, field.key.data(),
                                plist_new_uid(writer.string(((*entry).*field.get)())));
        }
        // isNew is stored inline as a boolean, not as a reference into "$objects".
        plist_dict_set_item(object, kIsNewKey.data(), plist_new_bool(entry->isNew() ? 1 : 0));
        plist_dict_set_item(object, "$class",
                            plist_new_uid(writer.classUid("EncodedDownloadImage",
                                                          {"EncodedDownloadImage", "NSObject"})));
        writer.set(entryUid, object);
    }
    plist_t array = plist_new_dict();
    plist_dict_set_item(array, "NS.objects", references);
    plist_dict_set_item(array, "$class",
                        plist_new_uid(writer.classUid("NSMutableArray",
                                                      {"NSMutableArray", "NSArray", "NSObject"})));
    writer.set(arrayUid, array);

    PlistTree root(plist_new_dict());
    plist_dict_set_item(root.node, "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(root.node, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, kRootKey.data(), plist_new_uid(arrayUid));
    plist_dict_set_item(root.node, "$top", top);
    // Moves the table into the root, so the writer's destructor no longer frees it.
    plist_dict_set_item(root.node, "$objects", writer.take());

    char* bytes = nullptr;
    uint32_t length = 0;
    // The serialised buffer is copied into the QByteArray and then freed.
    plist_to_bin(root.node, &bytes, &length);
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

std::optional<RpkIndexArchive::EntryList> RpkIndexArchive::decode(const QByteArray& data) {
    // Size and the "bplist00" header are checked before any parsing, and kMaxArchiveBytes caps the
    // input.
    if (data.size() < 8 || data.size() > kMaxArchiveBytes || !data.startsWith("bplist00")) {
        return std::nullopt;
    }
    plist_t parsed = nullptr;
    // A failed parse leaves parsed null, which the type check below refuses.
    plist_from_bin(data.constData(), uint32_t(data.size()), &parsed);
    const PlistTree root(parsed);
    if (!root.node || plist_get_node_type(root.node) != PLIST_DICT) {
        return std::nullopt;
    }
    plist_t archiver = plist_dict_get_item(root.node, "$archiver");
    plist_t top = plist_dict_get_item(root.node, "$top");
    plist_t objects = plist_dict_get_item(root.node, "$objects");
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING ||
        stringValue(archiver) != kArchiver || !top || plist_get_node_type(top) != PLIST_DICT ||
        !objects || plist_get_node_type(objects) != PLIST_ARRAY) {
        return std::nullopt;
    }
    const ArchiveReader reader(objects);
    // An unresolved root gives nullptr, whose class name is empty, and the class test below
    // refuses it.
    plist_t array = reader.resolve(plist_dict_get_item(top, kRootKey.data()));
    const QString arrayClass = reader.className(array);
    if (arrayClass != QLatin1String("NSMutableArray") && arrayClass != QLatin1String("NSArray")) {
        return std::nullopt;
    }
    plist_t references = plist_dict_get_item(array, "NS.objects");
    if (!references || plist_get_node_type(references) != PLIST_ARRAY ||
        plist_array_get_size(references) > uint32_t(kMaxEntries)) {
        return std::nullopt;
    }
    EntryList entries;
    const uint32_t count = plist_array_get_size(references);
    for (uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<EncodedDownloadImage> entry =
            readEntry(reader, reader.resolve(plist_array_get_item(references, i)));
        // A bad entry is skipped, not the whole archive, so the result may be shorter than the
        // references.
        if (!entry) {
            platform::log(QStringLiteral("Error: index entry %1 is not a resource entry").arg(i));
            continue;
        }
        if (!RpkInputCheck::isResourcePath(entry->path())) {
            platform::log(QStringLiteral("Error: index entry %1 refused, its path leaves the "
                                         "resource folders")
                              .arg(i));
            continue;
        }
        entries.append(std::move(entry));
    }
    // Returns an empty list when every entry was skipped or the array was empty; nullopt is kept
    // for a file that could not be read.
    return entries;
}
