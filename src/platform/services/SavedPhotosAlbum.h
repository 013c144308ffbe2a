// The system photo album on a desktop: the "Saved Photos" folder of the photo library folder,
// which is $PELMORA_PHOTO_LIBRARY when set and not empty, else the user's Pictures folder.
//
// saveImage writes one picture as a new JPEG file there under a name no other file has (two
// savers never share a file), making the folder (owner-only) when missing. The file is written
// without a name and takes one only once it is whole, so a crash never leaves a part-written
// picture in the library (where the file system cannot make unnamed files, it is written under
// the name it claimed). A failed save leaves no file behind and says why. Pictures are never
// overwritten, renamed or removed here.
//
// Re-entrant: any thread may save (the backup and the export save on workers).
#pragma once

#include <QImage>
#include <QLatin1String>
#include <QString>

namespace platform {

class SavedPhotosAlbum {
public:
    SavedPhotosAlbum() = delete;

    static constexpr QLatin1String kLibraryVariable{"PELMORA_PHOTO_LIBRARY"};
    static constexpr QLatin1String kFolderName{"Saved Photos"};
    static constexpr int kJpegQuality = 90;

    struct SaveResult {
        bool saved = false;
        QString path;   // the new file, when saved
        QString error;  // why not, when not saved
    };

    // The photo library folder and its Saved Photos folder (either may not exist yet).
    [[nodiscard]] static QString libraryPath();
    [[nodiscard]] static QString folderPath();

    // Saves a non-null image as a new JPEG file in the Saved Photos folder.
    [[nodiscard]] static SaveResult saveImage(const QImage& image, int quality = kJpegQuality);
};

}  // namespace platform
