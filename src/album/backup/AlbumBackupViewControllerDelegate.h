// What the backup panel tells the backup: its button (stop, or close once done) was pressed.
#pragma once

class AlbumBackupViewControllerDelegate {
public:
    virtual ~AlbumBackupViewControllerDelegate() = default;
    virtual void buttonClicked() {}
};
