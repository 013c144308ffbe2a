// The hint board of the editor's tool screens: a board with a title, an optional picture and a
// text explaining the tool, that falls in from above the screen, bounces and rests, and is raised
// out again by OK. One board is made at start-up and kept by the shared data cache (its views are
// made when first needed); a screen sets itself as the delegate and asks it to show.
//
// The asking screen's class name (without namespace) picks the hint: the text is the localised
// string of that key, the picture the package file "Hint/<class name>.jpg" (none when missing).
// A screen whose class name has no string (or only blanks) opens no board (logged), rather than
// showing its name or nothing.
// The automatic hint of a tool's first appearance is turned off (shouldShowHint), so only the
// hint button shows the board, with OK alone. While it shows the board holds the keys
// (platform::CoveringView), Escape and Return standing for OK. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "platform/ui/ViewController.h"

namespace platform {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace platform

class PubHintViewController : public platform::ViewController {
    Q_OBJECT
public:
    // The tag of the hint text label in the board's view.
    static constexpr int kDisplayTextLabelTag = 101;

    explicit PubHintViewController(QObject* parent = nullptr);

    // The screen asking for the hint; not retained. The board shows over its view.
    platform::ViewController* delegate() const { return m_delegate; }
    void setDelegate(platform::ViewController* delegate) { m_delegate = delegate; }

    // With true (the automatic hint, with the never-show button) nothing shows while
    // shouldShowHint is false; with false (the hint button) the board shows with OK only. Nothing
    // shows for a screen without a hint text.
    // Showing again while shown moves the board to the new delegate's view and replays the fall.
    void showHintWithNeverShowButton(bool showNeverShowButton);
    bool shouldShowHint() const { return false; }
    // Raises the board out and takes the view away (OK).
    void dismissHint();
    // Never-show: turns the settings' showHint off, writes the settings row and dismisses.
    void setNeverShowMessage();

    // The board's parts, made with its view when first asked for.
    platform::Label* hintTitleLabel() const { return board().m_hintTitleLabel; }
    platform::Label* displayTextLabel() const { return board().m_displayTextLabel; }
    platform::ImageView* hintImageView() const { return board().m_hintImageView; }
    platform::ScrollView* hintScrollView() const { return board().m_hintScrollView; }
    platform::View* boardView() const { return board().m_boardView; }
    platform::ImageView* boardBGImageView() const { return board().m_boardBGImageView; }
    platform::Button* neverShowButton() const { return board().m_neverShowButton; }
    platform::Button* okButton() const { return board().m_okButton; }
    // The picture of the hint shown last, or null.
    QImage hintImage() const { return m_hintImage; }
    // What is left of the bounce (10 at the start of each fall).
    qreal offsetHeight() const { return m_offsetHeight; }

protected:
    void loadView() override;

private:
    // This controller, with the board's views made.
    const PubHintViewController& board() const;
    // The board's view tree, as its interface file lays it out.
    void buildBoard();
    // Titles, art and actions, once.
    void setUpBoard();
    void loadHintContent(const QString& className);
    void bounce(quint64 generation);

    QPointer<platform::ViewController> m_delegate;
    platform::Label* m_hintTitleLabel = nullptr;
    platform::Label* m_displayTextLabel = nullptr;
    platform::ImageView* m_hintImageView = nullptr;
    platform::ScrollView* m_hintScrollView = nullptr;
    platform::View* m_boardView = nullptr;
    platform::ImageView* m_boardBGImageView = nullptr;
    platform::Button* m_neverShowButton = nullptr;
    platform::Button* m_okButton = nullptr;
    QImage m_hintImage;
    qreal m_offsetHeight = 0;
    // Counts shows and dismissals, so that a stale animation step leaves a newer one alone.
    quint64 m_generation = 0;
};
