// AlbumFolderStyleSelectController: the album colour picker, one row per colour of the current
// theme, the owner's colour ticked. A tap moves the tick, tells the owner at once and retints the
// top bar; the picker stays until its back button. Main thread only.
#pragma once

#include <QPointer>
#include <QStringList>

#include "album/edit/AlbumFolderStyleSelectDelete.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class AlbumFolderStyleSelectController : public platform::ViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 60;

    explicit AlbumFolderStyleSelectController(QObject* parent = nullptr);

    // The owner (kept while the picker lives; a QObject owner is forgotten when it goes).
    AlbumFolderStyleSelectDelete* styleDelegate() const { return m_styleDelegate.get(); }
    void setStyleDelegate(AlbumFolderStyleSelectDelete* delegate) {
        m_styleDelegate.reset(delegate);
    }

    // The theme's colour pictures, in folder order (read when the view loads).
    QStringList colors() const { return m_colors; }
    // The colour's row, or -1 for a name that is not in the list.
    int indexOfColor(const QString& colorName) const;
    // The colour name of a row: its picture's file name without the extension.
    QString colorNameAt(int row) const;

    platform::TableView* tableView() const { return m_tableview; }
    platform::ImageView* topbarBGImageView() const { return m_topbarBGImageView; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* backButton() const { return m_backButton; }

    void backButtonClicked();

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QString ownerColor();

    platform::DelegatePointer<AlbumFolderStyleSelectDelete> m_styleDelegate;
    QStringList m_colors;
    QPointer<platform::ImageView> m_bgImageView;
    QPointer<platform::ImageView> m_topbarBGImageView;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Button> m_backButton;
    QPointer<platform::TableView> m_tableview;
};
