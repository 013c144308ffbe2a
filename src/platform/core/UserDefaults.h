// User defaults: stands in for the phone's per-application preferences store. Values live in
// an INI file, <sandbox>/Library/Preferences/pelmora.ini, through QSettings. When the sandbox
// root changes (tests switch $PELMORA_HOME) the next standard() call opens the new file.
//
// The INI format keeps numbers and booleans as text: after a reopen objectForKey answers a
// string, while the typed getters convert as expected. Missing keys read as "", false and 0.
// Use from the main thread only. Not reproduced: registered defaults, domains, change
// notifications.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace platform {

class UserDefaults {
public:
    static UserDefaults& standard();

    QVariant objectForKey(const QString& key) const;  // invalid QVariant when missing
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;

    void setObjectForKey(const QVariant& value, const QString& key);
    void setStringForKey(const QString& value, const QString& key);
    void setBoolForKey(bool value, const QString& key);
    void setIntegerForKey(qint64 value, const QString& key);
    void setFloatForKey(float value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Writes pending changes to disk; false (and a log line) when the file cannot be written.
    bool synchronize();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
    ~UserDefaults();

private:
    UserDefaults();
    void openFor(const QString& root);

    QString m_root;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace platform
