// Documents paths and file operations that log their errors ("Error: <description>") and answer
// with a success flag. The album service makes one instance per use; it holds no state.
#pragma once

#include <QString>

class PublicFileManager {
public:
    // The user's Documents folder.
    [[nodiscard]] static QString documentPath();
    // Documents/library, the photo library root, created with missing parents when absent (a
    // failed creation is not reported).
    [[nodiscard]] static QString rootPath();

    // Removes a file, or a folder with its contents. A symbolic link is removed itself, never
    // what it points to.
    [[nodiscard]] bool deleteFile(const QString& path);
    // The target must not exist yet.
    [[nodiscard]] bool moveFileToFile(const QString& source, const QString& target);
    [[nodiscard]] bool copyFileToFile(const QString& source, const QString& target);
    // Creates the folder with missing parents; true when it already exists.
    [[nodiscard]] bool createDirectory(const QString& path);

    // deleteFile, but only for a path that lies strictly inside `folder` once both are made
    // canonical (symbolic links and "." / ".." resolved); anything else is refused (false, logged)
    // and left alone. Removal driven by stored record paths goes through here.
    [[nodiscard]] bool removeItemInsideFolder(const QString& path, const QString& folder);
};
