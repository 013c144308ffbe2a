// The album editing screens as other screens reach them: by class name through the class
// registry (the home screen's source sheet, album list editor and album form). The composition
// root registers them once at start-up.
#pragma once

class AlbumEditScreens {
public:
    AlbumEditScreens() = delete;

    // Registers PubEntranceViewController, AlbumSelectController, AlbumFolderSortController and
    // AlbumFolderEditInfoController under their class names.
    static void registerClasses();
};
