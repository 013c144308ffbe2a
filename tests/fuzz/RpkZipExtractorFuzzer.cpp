// Feeds arbitrary bytes as a downloaded ZIP pack to the unpacker, into a fresh folder inside a
// fresh parent. Nothing may crash, nothing may appear beside the folder, no symbolic link may be
// made, and the unpacked total stays within the (small) limits given.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "download/install/RpkZipExtractor.h"

namespace {

constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryDir parent;
    if (!parent.isValid() || !QDir(parent.path()).mkdir(QStringLiteral("pack"))) {
        std::abort();
    }
    const QString target = parent.filePath(QStringLiteral("pack"));
    const RpkZipExtractor::Result result = RpkZipExtractor::unpackData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), target,
        {.maxTotalBytes = kMaxBytes, .maxEntries = 200});
    if (result.bytes > kMaxBytes) {
        std::abort();
    }
    if (QDir(parent.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("pack")}) {
        std::abort();
    }
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).isSymLink()) {
            std::abort();
        }
    }
    return 0;
}
