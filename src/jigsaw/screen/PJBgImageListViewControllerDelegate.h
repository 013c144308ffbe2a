// PJBgImageListViewControllerDelegate: the background picker hands its opener the chosen
// background's full picture (the picker closes itself afterwards).
#pragma once

#include <QImage>

class PJBgImageListViewController;

class PJBgImageListViewControllerDelegate {
public:
    virtual ~PJBgImageListViewControllerDelegate() = default;
    virtual void bgImageListViewControllerDidSelectImage(const QImage& image) = 0;
};
