// The application package: stands in for the phone's main bundle. Resources are looked up by
// name and type in the package folder, and user-visible texts come from the English strings
// table strings/en.json (a flat JSON object of key to text); a missing key shows the key.
//
// The package folder is $PELMORA_PACKAGE when set, else the build tree's package folder when it
// exists, else <executable folder>/../share/pelmora when it exists, else the install prefix's.
// Not reproduced: other languages, device-specific variants (@2x, ~ipad), info dictionaries.
#pragma once

#include <QHash>
#include <QString>

namespace platform {

class Bundle {
public:
    static Bundle& main();

    QString resourcePath() const;

    // Full path of <directory>/<name>.<type> inside the package when it exists, else "". The
    // type may be empty when the name carries its extension. Names or folders that are absolute
    // or contain a ".." component are refused (""), so no lookup leaves the package.
    QString pathForResource(const QString& name, const QString& type) const;
    QString pathForResource(const QString& name, const QString& type,
                            const QString& directory) const;

    // The English text for a key, or the key itself when the table has no such entry.
    QString localizedString(const QString& key);

    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

private:
    Bundle() = default;
    void loadStrings(const QString& packagePath);

    QString m_stringsPackagePath;  // the package the table was loaded from
    bool m_stringsLoaded = false;
    QHash<QString, QString> m_strings;
};

// Shortcut for Bundle::main().localizedString(key). Main thread only.
QString localizedString(const QString& key);

}  // namespace platform
