// Where the device link keeps its files: everything lives under Documents/D2D_Files (its
// database, the web root, the feed cache, received pictures and incoming uploads). The class
// operations name those folders and create them (with missing parents) when asked for; the root
// is made owner-only, so nothing below it is reachable by other accounts. The instance operations
// are the few file operations the device link uses; each answers success and logs "Error: %@"
// with the system's text when the operation fails.
// Any thread: it holds no state.
#pragma once

#include <QString>

class D2DFileService {
public:
    static QString documentPath();  // the sandbox's Documents folder
    static QString rootPath();      // Documents/D2D_Files
    static QString webrootPath();   // D2D_Files/WebRoot
    static QString cachePath();     // D2D_Files/cache
    // Size in bytes; 0 when the file's attributes cannot be read.
    static quint64 filesize(const QString& path);

    [[nodiscard]] bool fileExisted(const QString& path) const;
    // Removes a file, or a folder with its contents.
    [[nodiscard]] bool deleteFile(const QString& path) const;
    // Both fail when the destination exists.
    [[nodiscard]] bool moveFileToFile(const QString& source, const QString& destination) const;
    [[nodiscard]] bool copyFileToFile(const QString& source, const QString& destination) const;
    [[nodiscard]] bool createDirectory(const QString& path) const;
    // Copies every entry of `source` (files and folders) to the same name in `destination`, in
    // listing order, stopping at the first that fails. Fails for an empty or unreadable source.
    [[nodiscard]] bool copyContentsOfDirectoryToFolder(const QString& source,
                                                       const QString& destination) const;
};
