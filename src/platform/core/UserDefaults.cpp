/*
 * Keeps one process-wide preferences store over a QSettings INI file in the sandbox's preferences
 * folder. standard() reopens it for the current sandbox root before handing it out, so every
 * getter and setter works on that root's file. Getters read through QSettings and convert, setters
 * write into it, and synchronize pushes pending changes to disk.
 */
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QSettings>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {

UserDefaults::UserDefaults() = default;

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    const QString root = Sandbox::root();
    // The root is compared on every call, so a changed $PELMORA_HOME moves the store; the first
    // call finds no settings yet and opens.
    if (!instance.m_settings || root != instance.m_root) {
        instance.openFor(root);
    }
    return instance;
}

void UserDefaults::openFor(const QString& root) {
    if (m_settings) {
        m_settings->sync();  // the old file keeps what was written to it
    }
    m_root = root;
    const QString folder = Sandbox::preferencesPath();
    // A folder that cannot be made is only logged: the settings object is still created, so reads
    // answer missing keys.
    if (!QDir().mkpath(folder)) {
        log(QStringLiteral("Error: cannot create the folder %1").arg(folder));
    }
    m_settings =
        std::make_unique<QSettings>(folder + QStringLiteral("/pelmora.ini"), QSettings::IniFormat);
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    return m_settings->value(key);
}

QString UserDefaults::stringForKey(const QString& key) const {
    return m_settings->value(key).toString();
}

bool UserDefaults::boolForKey(const QString& key) const {
    return m_settings->value(key).toBool();
}

// A double or float of 3.7 gives 3 and -2.9 gives -2; anything else uses QVariant's own
// conversion.
qint64 UserDefaults::integerForKey(const QString& key) const {
    // Fractions are cut off like a C cast; QVariant's own conversion would round them.
    const QVariant value = m_settings->value(key);
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return static_cast<qint64>(value.toDouble());
        case QMetaType::QString: {  // every number read back from the INI file
            const QString text = value.toString().trimmed();
            bool isInteger = false;
            const qint64 number = text.toLongLong(&isInteger);
            // For example, "42" parses as an integer directly, "3.7" fails toLongLong and is cut
            // from 3.7 to 3, and text that is no number gives 0.
            return isInteger ? number : static_cast<qint64>(text.toDouble());
        }
        default:
            return value.toLongLong();
    }
}

float UserDefaults::floatForKey(const QString& key) const {
    return m_settings->value(key).toFloat();
}

double UserDefaults::doubleForKey(const QString& key) const {
    return m_settings->value(key).toDouble();
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key) {
    // An invalid QVariant removes the key, so objectForKey answers invalid again afterwards
    // instead of a stored empty value.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    m_settings->setValue(key, value);
}

void UserDefaults::setStringForKey(const QString& value, const QString& key) {
    m_settings->setValue(key, value);
}

void UserDefaults::setBoolForKey(bool value, const QString& key) {
    m_settings->setValue(key, value);
}

void UserDefaults::setIntegerForKey(qint64 value, const QString& key) {
    m_settings->setValue(key, value);
}

void UserDefaults::setFloatForKey(float value, const QString& key) {
    m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    m_settings->remove(key);
}

bool UserDefaults::synchronize() {
    m_settings->sync();
    // sync itself reports nothing; the failure shows only in status afterwards.
    if (m_settings->status() != QSettings::NoError) {
        log(QStringLiteral("Error: cannot write the user defaults to %1")
                .arg(m_settings->fileName()));
        return false;
    }
    return true;
}

}  // namespace platform
