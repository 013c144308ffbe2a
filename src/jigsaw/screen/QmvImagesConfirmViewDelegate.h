// QmvImagesConfirmViewDelegate: what the photo picker's strip tells the picker.
#pragma once

class QmvImagesConfirmView;

class QmvImagesConfirmViewDelegate {
public:
    virtual ~QmvImagesConfirmViewDelegate() = default;
    virtual void imagesConfirmViewBackButtonPressed(QmvImagesConfirmView* view) = 0;
    virtual void imagesConfirmViewConfirmButtonPressed(QmvImagesConfirmView* view) = 0;
    // The thumbnail at that index was closed (it is gone from the strip already).
    virtual void imagesConfirmViewCloseImageAtIndex(QmvImagesConfirmView* view, int index) = 0;
};
