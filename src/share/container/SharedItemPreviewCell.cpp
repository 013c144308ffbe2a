/*
 * Builds the share dialog's preview row and acts as the delegate of its text view, handling
 * placeholder-style text and a length limit. The constructor places the image, sets a text view as
 * the accessory, and makes a keyboard tab bar that is attached to the key window on the first
 * edit. Starting an edit turns the text from gray 12-point to black 14-point and moves the caret
 * to the start once. Ending an edit with blank text puts the default text back. detailInfo returns
 * the typed text, or the default text when it is blank, so it never returns an empty text.
 */
#include "share/container/SharedItemPreviewCell.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "shell/widgets/PublicKeyboardTabBar.h"

using namespace platform;

namespace {

constexpr qreal kImageSide = 80;
// Taken off the content view's width for the text view, leaving room for the image that spans x 10
// to 90 plus margins.
constexpr qreal kTextViewInset = 110;

}  // namespace

QString GetDefaultString() {
    // The localized template marks its slot with %@, which QString::arg does not fill, so it is
    // replaced by hand with a fixed name.
    return localizedString(QStringLiteral("通过#%@#分享图片"))
        .replace(QStringLiteral("%@"), QStringLiteral("Quivra"));
}

bool CheckIsEmpty(const QString& text) {
    for (const QChar c : text) {
        // Only these four characters count as blank; a carriage return or a non-breaking space
        // makes the text non-empty.
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QChar(0)) {
            return false;
        }
    }
    return true;
}

bool SharedItemPreviewCell::acceptsChange(const QString& text, TextRange range,
                                          const QString& replacement, unsigned limit) {
    // A pure deletion is accepted even when the text is already over the limit, so an over-long
    // text can always be shortened.
    if (replacement.isEmpty()) {
        return true;
    }
    // The clamp keeps a range longer than the text from pushing the count below zero. Example: 138
    // units, a range of length 2 and a replacement of 4 give 138 - 2 + 4 = 140, accepted at limit
    // 140; a replacement of 5 gives 141 and is refused.
    const qsizetype replaced = std::clamp<qsizetype>(range.length, 0, text.size());
    return text.size() - replaced + replacement.size() <= static_cast<qsizetype>(limit);
}

SharedItemPreviewCell::SharedItemPreviewCell(const QString& reuseIdentifier, QObject* parent)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier, parent) {
    auto* image = new ImageView(QRectF(10, 10, kImageSide, kImageSide));
    image->setContentMode(ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    contentView()->addSubview(image);
    m_previewImageView = image;

    // The width comes from the content view's bounds at construction time.
    auto* text = new TextView(QRectF(0, 0, contentView()->bounds().width() - kTextViewInset, 80));
    text->setFont(Font::systemFontOfSize(12));
    text->setTextColor(Qt::gray);
    text->setText(GetDefaultString());
    text->setDelegate(this);
    setAccessoryView(text);
    m_textView = text;

    // Its y of 480 matches showPoistionY. It has no superview until editing begins.
    auto* bar = new PublicKeyboardTabBar(QRectF(0, 480, 320, 40), this);
    bar->setDelegate(this);
    bar->setBackgroundColor(Qt::transparent);
    m_keyboardTabbar = bar;
}

QImage SharedItemPreviewCell::previewImage() const {
    return m_previewImageView ? m_previewImageView->image() : QImage();
}

void SharedItemPreviewCell::setPreviewImage(const QImage& image) {
    if (m_previewImageView) {
        m_previewImageView->setImage(image);
    }
}

QString SharedItemPreviewCell::detailInfo() const {
    const QString text = m_textView ? m_textView->text() : QString();
    return CheckIsEmpty(text) ? GetDefaultString() : text;
}

bool SharedItemPreviewCell::textViewShouldBeginEditing(TextView* textView) {
    if (m_keyboardTabbar) {
        // Added to the key window only once; later edits find it already has a superview.
        if (Window* window = Window::keyWindow(); window && !m_keyboardTabbar->superview()) {
            window->windowView()->addSubview(m_keyboardTabbar);
        }
        // Each edit points the bar at the text view being edited.
        m_keyboardTabbar->setResponder(textView);
    }
    return true;
}

void SharedItemPreviewCell::textViewDidBeginEditing(TextView* textView) {
    // This flag is consumed by the next selection change, so only the first selection after
    // editing starts is reset.
    m_bBeginEdit = true;
    textView->setFont(Font::systemFontOfSize(14));
    textView->setTextColor(Qt::black);
}

void SharedItemPreviewCell::textViewDidChangeSelection(TextView* textView) {
    if (m_bBeginEdit) {
        m_bBeginEdit = false;
        // Puts the caret at the very start of the text, which still holds the default string.
        textView->setSelectedRange(TextRange{0, 0});
    }
}

bool SharedItemPreviewCell::textViewShouldChangeTextInRangeReplacementText(TextView* textView,
                                                                           TextRange range,
                                                                           const QString& text) {
    // Defaults to 140 units unless setUMaxWordsAllow was called.
    return acceptsChange(textView->text(), range, text, m_uMaxWordsAllow);
}

void SharedItemPreviewCell::textViewDidEndEditing(TextView* textView) {
    m_bBeginEdit = false;
    // Blank text reverts to the default string and the gray 12-point look, so the row looks the
    // same as in a fresh dialog.
    if (CheckIsEmpty(textView->text())) {
        textView->setText(GetDefaultString());
    }
    textView->setFont(Font::systemFontOfSize(12));
    textView->setTextColor(Qt::gray);
}
