/*
 * Filters the machine's font families into the overlay list, builds it once into a function-local
 * static on the first families() call, and takes the start family from its head.
 */
#include "factory/overlay/OverlayFontList.h"

#include <QFontDatabase>

QStringList OverlayFontList::curate(const QStringList& systemFamilies) {
    QStringList curated;
    for (const QString& family : systemFamilies) {
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        if (!systems.contains(QFontDatabase::Latin) || systems.contains(QFontDatabase::Symbol) ||
            QFontDatabase::isPrivateFamily(family) || curated.contains(family)) {
            continue;
        }
        curated.append(family);
    }
    // The preferred family moves to the front only when it survived the filter; otherwise the
    // system order stands.
    if (curated.removeAll(QString::fromLatin1(kFirstFamily)) > 0) {
        curated.prepend(QString::fromLatin1(kFirstFamily));
    }
    return curated;
}

const QStringList& OverlayFontList::families() {
    static const QStringList list = curate(QFontDatabase::families(QFontDatabase::Latin));
    return list;
}

QString OverlayFontList::firstFamily() {
    const QStringList& list = families();
    return list.isEmpty() ? QString::fromLatin1(kFirstFamily) : list.first();
}
