// SharedItemPreviewCell: the share dialog's first row: the picture (80 x 80) and the text to post,
// with a length limit. A change is accepted only when the text it leaves (the replaced range
// taken out, the new text put in) is at most uMaxWordsAllow 16-bit units long; deleting is always
// accepted. A blank text (only spaces, tabs, line feeds or NULs) is posted as the default text.
// Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "shell/widgets/PublicKeyboardTabBar.h"
#include "shell/widgets/PublicKeyboardTabBarDelegate.h"

// The text a new dialog starts with.
QString GetDefaultString();
// Whether every character is a space, a tab, a line feed or a NUL (an empty text too).
bool CheckIsEmpty(const QString& text);

class SharedItemPreviewCell : public platform::TableViewCell,
                              public platform::TextViewDelegate,
                              public PublicKeyboardTabBarDelegate {
    Q_OBJECT
public:
    explicit SharedItemPreviewCell(const QString& reuseIdentifier, QObject* parent = nullptr);

    // Whether replacing `range` of `text` with `replacement` keeps it within `limit`.
    static bool acceptsChange(const QString& text, platform::TextRange range,
                              const QString& replacement, unsigned limit);

    platform::ImageView* previewImageView() const { return m_previewImageView; }
    QImage previewImage() const;
    void setPreviewImage(const QImage& image);
    unsigned uMaxWordsAllow() const { return m_uMaxWordsAllow; }
    void setUMaxWordsAllow(unsigned limit) { m_uMaxWordsAllow = limit; }
    platform::TextView* textView() const { return m_textView; }
    PublicKeyboardTabBar* keyboardTabbar() const { return m_keyboardTabbar; }
    QString detailInfo() const;

    bool textViewShouldBeginEditing(platform::TextView* textView) override;
    void textViewDidBeginEditing(platform::TextView* textView) override;
    void textViewDidChangeSelection(platform::TextView* textView) override;
    bool textViewShouldChangeTextInRangeReplacementText(platform::TextView* textView,
                                                        platform::TextRange range,
                                                        const QString& text) override;
    void textViewDidEndEditing(platform::TextView* textView) override;
    std::optional<qreal> showPoistionY() override { return 480.0; }

private:
    QPointer<platform::ImageView> m_previewImageView;
    QPointer<platform::TextView> m_textView;
    QPointer<PublicKeyboardTabBar> m_keyboardTabbar;
    bool m_bBeginEdit = false;
    unsigned m_uMaxWordsAllow = 140;
};
