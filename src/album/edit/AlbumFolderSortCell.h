// AlbumFolderSortCell: one row of the album list editor: the album colour's strip with the name
// on it, and an Edit button whose tag the editor sets to the album's key.
#pragma once

#include <QPointer>

#include <functional>

#include "platform/ui/TableView.h"

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

class AlbumFolderSortCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr QLatin1String kReuseIdentifier{"AlbumFolderSortCell"};

    explicit AlbumFolderSortCell(QObject* parent = nullptr);

    platform::ImageView* styleImageView() const { return m_styleImageView; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Button* editButton() const { return m_editButton; }

    // The Edit button's target and action (touch-up inside); the action gets the button.
    QObject* editTarget() const { return m_editTarget; }
    void setEditTarget(QObject* target);
    void setEditButtonAction(std::function<void(platform::Button*)> action);

private:
    void connectEditButton();

    platform::ImageView* m_styleImageView = nullptr;
    platform::Label* m_nameLabel = nullptr;
    platform::Button* m_editButton = nullptr;
    QPointer<QObject> m_editTarget;
    std::function<void(platform::Button*)> m_editButtonAction;
};
