/*
 * Reads and writes the signed-in user as a property list of userID, userName and an attributes
 * dictionary of strings. read accepts a file of at most 64 KiB whose root is a dictionary, and
 * turns absent or non-string entries into empty strings. write nests each key under the one before
 * it, renders the result as XML and replaces the file only when the save file commits.
 */
#include "share/services/PstUserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <plist/plist.h>

#include <memory>

#include "platform/core/Log.h"

namespace {

// Files above 64 KiB are refused before any byte is read.
constexpr qint64 kMaxFileBytes = 64 * 1024;

// Frees the parsed root on every return path of read.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// Empty for a missing node or a non-string one, so a number stored under "userID" reads back as
// "".
QString stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) {
        return {};
    }
    char* text = nullptr;
    plist_get_string_val(node, &text);
    const QString value = QString::fromUtf8(text ? text : "");
    free(text);
    return value;
}

}  // namespace

std::optional<PstUser> PstUserFile::read(const QString& path) {
    QFile file(path);
    // A missing file has size 0, fails to open and yields nullopt.
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    const Plist root(raw);
    // Unparsable data leaves raw null; a root array or string is refused too.
    if (!raw || plist_get_node_type(raw) != PLIST_DICT) {
        return std::nullopt;
    }
    PstUser user;
    user.setUserID(stringOf(plist_dict_get_item(raw, "userID")));
    user.setUserName(stringOf(plist_dict_get_item(raw, "userName")));
    QVariantMap attributes;
    if (plist_t dict = plist_dict_get_item(raw, "attributes");
        dict && plist_get_node_type(dict) == PLIST_DICT) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(dict, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(dict, it, &key, &value);
            // The iterator marks the end with a null key.
            if (!key) {
                break;
            }
            attributes.insert(QString::fromUtf8(key), stringOf(value));
            free(key);
        }
        free(it);
    }
    user.setAttributes(attributes);
    return user;
}

bool PstUserFile::write(const QString& path, const PstUser& user, EmptyAttributes empty) {
    const Plist root(plist_new_dict());
    // userName is written only with a userID, and attributes only with both; a user with just a
    // userName writes an empty dictionary.
    if (!user.userID().isEmpty()) {
        plist_dict_set_item(root.get(), "userID", plist_new_string(user.userID().toUtf8()));
        if (!user.userName().isEmpty()) {
            plist_dict_set_item(root.get(), "userName", plist_new_string(user.userName().toUtf8()));
            // An empty map adds an empty attributes dictionary only with EmptyAttributes::Write;
            // otherwise the key is left out.
            if (!user.attributes().isEmpty() || empty == EmptyAttributes::Write) {
                plist_t attributes = plist_new_dict();
                const QVariantMap values = user.attributes();
                for (auto it = values.cbegin(); it != values.cend(); ++it) {
                    plist_dict_set_item(attributes, it.key().toUtf8(),
                                        plist_new_string(it.value().toString().toUtf8()));
                }
                plist_dict_set_item(root.get(), "attributes", attributes);
            }
        }
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    const QByteArray data(xml, static_cast<qsizetype>(length));
    free(xml);
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(data);
    // Only commit replaces the file, so a failed write keeps the earlier one.
    if (!file.commit()) {
        platform::log(QStringLiteral("Error: %1").arg(file.errorString()));
        return false;
    }
    return true;
}
