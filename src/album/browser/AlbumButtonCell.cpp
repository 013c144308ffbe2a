/*
 * Builds the photo menu row: background, frame and arrow image views, then seven buttons in two
 * rows laid over them. Each button's tap goes through buttonClicked to the delegate. Escape goes
 * through CoveringView to the delegate's menuCancelled. The arrow shows only while a frame image
 * is set, and setArrowPos moves it sideways under the chosen column.
 */
#include "album/browser/AlbumButtonCell.h"

#include "album/browser/AlbumBrowserSupport.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

constexpr QRectF kBackgroundFrame(0, 0, 320, 105);
constexpr QRectF kFrameFrame(10, -9, 300, 122);
constexpr QRectF kArrowFrame(40, -5.4, 33, 13);
constexpr qreal kFontSize = 14;
const QColor kTitleColor(0x4a, 0x2c, 0x18);

// Tags 0 to 3 make a top row 71 wide from x 18 (tag 3 spans 231 to 302). Tags 4 to 6 make a lower
// row 94 wide on a 96 step (tag 6 spans 210 to 304).
QRectF buttonFrame(int tag) {
    if (tag < 4) {
        return QRectF(18 + 71 * tag, 14, 71, 38);
    }
    return QRectF(18 + 96 * (tag - 4), 54, 94, 38);
}

}  // namespace

AlbumButtonCell::AlbumButtonCell(QObject* parent)
    : TableViewCell(TableViewCellStyle::Default, QString(), parent) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // While open, the menu holds the keys as a sheet does (nothing reaches the search field
    // behind it), and Escape closes it.
    CoveringView::hold(this, [this] {
        // Escape does nothing while no delegate is set.
        if (AlbumViewDelegate* delegate = m_delegate.get()) {
            delegate->menuCancelled();
        }
    });
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    m_bgImageView = new ImageView(kBackgroundFrame);
    m_frameImageView = new ImageView(kFrameFrame);
    m_arrowImageView = new ImageView(kArrowFrame);
    m_arrowImageView->setImage(albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_ajjts")));
    // Hidden until setFrameImage receives a non-null frame.
    m_arrowImageView->setHidden(true);
    // Added in this order so the frame lies over the background and the arrow over both; the
    // buttons, added later, lie on top.
    contentView()->addSubview(m_bgImageView);
    contentView()->addSubview(m_frameImageView);
    contentView()->addSubview(m_arrowImageView);

    for (int tag = 0; tag < kButtonCount; ++tag) {
        // The four top buttons share one art and the three lower ones another; the highlighted art
        // is the same name with "1" appended.
        const QString art = tag < 4 ? QStringLiteral("AlbumBrowser/al_ajx_btn")
                                    : QStringLiteral("AlbumBrowser/al_ajd_btn");
        auto* button = new Button(buttonFrame(tag));
        button->setTag(tag);
        button->setBackgroundImageForState(albumbrowser::styledImage(art), ControlState::Normal);
        button->setBackgroundImageForState(albumbrowser::styledImage(art + QLatin1Char('1')),
                                           ControlState::Highlighted);
        const QString title = localizedString(buttonTitle(tag));
        button->setTitleForState(title, ControlState::Normal);
        button->setTitleForState(title, ControlState::Highlighted);
        button->setTitleColorForState(kTitleColor, ControlState::Normal);
        button->titleLabel()->setFont(Font::systemFontOfSize(kFontSize));
        // The tag is captured by value, so each button reports its own index.
        button->addTarget(
            this, [this, tag] { buttonClicked(tag); }, ControlEvent::TouchUpInside);
        contentView()->addSubview(button);
        m_buttons.append(button);
    }
}

QString AlbumButtonCell::buttonTitle(int tag) {
    static const char* const kTitles[kButtonCount] = {"Edit",   "Info",    "Clone", "Delete",
                                                      "Export", "Preview", "Share"};
    // Tags outside 0 to 6 give an empty key.
    return tag >= 0 && tag < kButtonCount ? QString::fromLatin1(kTitles[tag]) : QString();
}

void AlbumButtonCell::setBGImage(const QImage& image) {
    m_bgImageView->setImage(image);
}

void AlbumButtonCell::setFrameImage(const QImage& image) {
    m_frameImageView->setImage(image);
    m_arrowImageView->setHidden(image.isNull());
}

void AlbumButtonCell::setArrowPos(int column) {
    QRectF frame = m_arrowImageView->frame();
    // Only x moves; the arrow keeps the top and size of kArrowFrame.
    frame.moveLeft(column == 1 ? 145 : column == 2 ? 245 : 40);
    m_arrowImageView->setFrame(frame);
}

void AlbumButtonCell::buttonClicked(int tag) {
    // A tap is dropped while no delegate is set.
    if (m_delegate) {
        m_delegate->menuButtonClicked(tag);
    }
}
