// Made-up resource packs for the fake resource server, the tests and the benchmarks: drawn PNG
// pictures and ZIP archives, including the hostile ones a server could send (names that climb out
// of their folder, symbolic links, bombs, lying sizes). Everything is generated; nothing is read
// from outside. Needs a QGuiApplication (pictures are drawn with text).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace rpkfixtures {

// The picture as PNG bytes.
[[nodiscard]] QByteArray png(const QImage& image);
// A PNG of the given size: a coloured card with a simple motif and a caption.
[[nodiscard]] QByteArray picturePng(const QString& caption, const QColor& colour, int width = 96,
                                    int height = 96);
// A PNG of noise-like detail, about `approximateBytes` large (PNG cannot squeeze it much), as a
// pack's photos are.
[[nodiscard]] QByteArray detailedPng(int seed, int approximateBytes);

struct ZipEntry {
    QString name;
    QByteArray data;
    // A Unix symbolic link entry whose target is `data`.
    bool symbolicLink = false;
};

enum class ZipMethod { Stored, Deflated };

// A ZIP archive of the entries, in order; an empty array when it cannot be made.
[[nodiscard]] QByteArray zipArchive(const QList<ZipEntry>& entries,
                                    ZipMethod method = ZipMethod::Deflated);
// The archive with every entry's declared unpacked size replaced (local and central headers).
[[nodiscard]] QByteArray withDeclaredSize(const QByteArray& zip, quint32 declaredSize);

}  // namespace rpkfixtures
