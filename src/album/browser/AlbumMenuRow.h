// AlbumMenuRow: the menu row a tap on a photo opens under that photo's row of the layout (edit,
// info, clone, delete, export, preview, share). A tap on another photo of the same row moves the
// menu's arrow; a tap on a photo of another row moves the menu there; a second tap on the same
// photo closes it. The row is scrolled into view as it opens. Main thread only.
#pragma once

class AlbumView;

class AlbumMenuRow {
public:
    // Opens, moves or closes the menu row for the photo at `index` of `layout`.
    static void toggle(AlbumView* layout, int index);
};
