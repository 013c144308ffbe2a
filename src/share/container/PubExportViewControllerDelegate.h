// What the export sheet tells the screen that opened it, each only when the opener implements it
// (the defaults do nothing): the button pressed (0 system photo album, 1 album filing, 2 mail,
// 3 share) and Done.
#pragma once

class PubExportViewControllerDelegate {
public:
    static constexpr int kSystemAlbumButtonIndex = 0;
    static constexpr int kAlbumButtonIndex = 1;
    static constexpr int kMailButtonIndex = 2;
    static constexpr int kSnsButtonIndex = 3;

    virtual ~PubExportViewControllerDelegate() = default;
    virtual void didClickButtonAtIndex(int index) {}
    virtual void didClickCancel() {}
};
