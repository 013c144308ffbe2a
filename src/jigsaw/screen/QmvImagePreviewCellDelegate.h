// QmvImagePreviewCellDelegate: a thumbnail of the photo picker's strip tells its strip that its
// close button was pressed.
#pragma once

class QmvImagePreviewCell;

class QmvImagePreviewCellDelegate {
public:
    virtual ~QmvImagePreviewCellDelegate() = default;
    virtual void previewCellCloseButtonPressed(QmvImagePreviewCell* cell) = 0;
};
