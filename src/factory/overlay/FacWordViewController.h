// FacWordViewController: the word tool. The user adds lines of text to the photo, types each one
// in a large box over the photo with the keyboard bar riding on the keyboard, gives the active
// line a colour, a font and an alignment from three panels, edits the lines with the text layer
// (move, stretch, rotate, fade, delete) and applies: the lines are flattened into the working
// rendition at its full size. A line's font size is always the largest that fits its box.
//
// The screen opens with a starting line that only says how to edit; it is a hint, not the user's
// text, so it is never drawn into the photo (apply with only the hint changes nothing). The panels
// are filled while the loading overlay shows: a worker reads the font families and fonts, the
// buttons are made on the main thread, and the window takes no input during that wait.
// Main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTransform>

#include "factory/editor/FactorySubViewController.h"
#include "factory/editor/TapDetectingViewDelegate.h"
#include "factory/overlay/FacWordEditBox.h"
#include "factory/overlay/FacWordElementMngView.h"
#include "factory/overlay/FacWordPanels.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

class FacWordViewController : public FactorySubViewController,
                              public TapDetectingViewDelegate,
                              public platform::TextViewDelegate {
    Q_OBJECT
public:
    static constexpr int kBrushColorCount = FacWordPanels::kBrushColorCount;
    static constexpr int kColorTagBase = FacWordPanels::kColorTagBase;
    static constexpr int kStyleCount = FacWordPanels::kStyleCount;
    static constexpr QSizeF kStartingLineSize{150, 150};
    static constexpr QSizeF kNewLineSize{100, 100};
    static constexpr QRectF kEditTextStartFrame{20, 100, 280, 50};
    static constexpr QRectF kEditTextOpenFrame{0, 41, 320, 183};

    // What the worker prepares for the panels: the font families and each at 17 points.
    using PanelContents = FacWordPanels::Contents;

    explicit FacWordViewController(QObject* parent = nullptr);
    ~FacWordViewController() override;

    // Colour i of the palette (alpha 1); i outside the palette gives white.
    static QColor brushColor(int index);

    void viewDidAppear(bool animated) override;
    void loadImageResource();
    void loadWordViewResource();
    static PanelContents loadWordViewResourceInBack();
    void loadButtons(const PanelContents& contents);
    virtual void colorViewAddSubview(platform::Button* button);
    void fontViewAddSubview(platform::Button* button);
    void styleViewAddSubview(platform::Button* button);
    void changeStyleView(int panel);

    void clickColor();
    void clickFont();
    void clickStyle();
    void clickZoom(platform::Button* sender);
    void colorSelectedAction(platform::Button* button);
    void fontSelectedAction(platform::Button* button);
    void styleSelectedAction(platform::Button* button);
    void addWord();
    void gotoEditWord();
    void endEditing();
    void cancelEdit();
    void dismissKeyBoardAnimStoped();
    void dismissKeyBoardCanelAnimStoped();
    void resetCurrentImgViewWithAdFrame();

    // TapDetectingViewDelegate
    void tapDetectingViewGotDoubleTapAtPoint(TapDetectingView* view,
                                             const QPointF& tapPoint) override;
    void tapDetectingViewGotImageChanged(TapDetectingView* view, const QPointF& point) override;
    // TextViewDelegate
    void textViewDidBeginEditing(platform::TextView* textView) override;

    // FactorySubViewController
    void applyButtonAction() override;
    void saveCurrentImage() override;
    QImage getImageToCompare() override;
    void resetCurrentImageView() override;

    // True while the panels are being filled.
    bool isLoadingPanels() const { return m_loadingPanels; }
    FacWordElementMngView* tapView() const { return m_tapView; }
    platform::ScrollView* colorView() const { return m_panels.colorView; }
    platform::ScrollView* fontView() const { return m_panels.fontView; }
    platform::ScrollView* styleView() const { return m_panels.styleView; }
    platform::View* contentView() const { return m_panels.contentView; }
    platform::View* bottomScrollView() const { return m_panels.bottomScrollView; }
    platform::Button* addButton() const { return m_addButton; }
    platform::Button* zoomButton() const { return m_zoomButton; }
    platform::Button* colorsButton() const { return m_colorsButton; }
    platform::Button* fontsButton() const { return m_fontsButton; }
    platform::Button* stylesButton() const { return m_stylesButton; }
    platform::View* editWordTopBarBGView() const { return m_editBox.editWordTopBarBGView; }
    platform::View* editKeyBoardBGView() const { return m_editBox.editKeyBoardBGView; }
    platform::Button* addCancelButton() const { return m_editBox.addCancelButton; }
    platform::Button* addDoneButton() const { return m_editBox.addDoneButton; }
    platform::Button* currentSelectedColorButton() const {
        return m_panels.currentSelectedColorButton;
    }
    platform::Button* currentSelectedFontButton() const {
        return m_panels.currentSelectedFontButton;
    }
    platform::Button* currentSelectedStyleButton() const {
        return m_panels.currentSelectedStyleButton;
    }
    platform::TextView* editTextView() const { return m_editBox.editTextView; }
    QColor curTextColor() const { return m_curTextColor; }
    void setCurTextColor(const QColor& colour) { m_curTextColor = colour; }
    QString curTextFontName() const { return m_curTextFontName; }
    void setCurTextFontName(const QString& name) { m_curTextFontName = name; }
    int curTextAlignment() const { return m_curTextAlignment; }
    void setCurTextAlignment(int alignment) { m_curTextAlignment = alignment; }
    bool addNew() const { return m_addNew; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    enum class Close { Done, Cancel };
    platform::Label* makeLine(const QSizeF& size, const QString& text);
    void addLine(platform::Label* label);
    void selectTab(platform::Button* tab);
    // A panel tab: that panel slides in on the raised strip, lines are edited by one finger.
    void showPanel(platform::Button* tab, int panel);
    void raisePanelStrip(bool raised, bool animated);
    void closeEditBox(Close close);
    void markChanged(bool changed);
    // The starting line while it still shows only the editing hint.
    ZoomRotateEditView* untouchedHint() const;
    QImage flattened(const QSize& size);
    static void markPanelButton(QPointer<platform::Button>& marked, platform::Button* tapped);

    QPointer<FacWordElementMngView> m_tapView;
    QPointer<platform::Button> m_addButton;
    QPointer<platform::Button> m_zoomButton;
    QPointer<platform::Button> m_colorsButton;
    QPointer<platform::Button> m_fontsButton;
    QPointer<platform::Button> m_stylesButton;
    FacWordPanels m_panels;
    FacWordEditBox m_editBox;
    QColor m_curTextColor = Qt::white;
    QString m_curTextFontName;
    int m_curTextAlignment = 1;
    bool m_addNew = false;
    bool m_needZoom = true;
    QPointer<platform::Label> m_zoomBtnLabel;
    QPointer<platform::Label> m_colorBtnLabel;
    QPointer<platform::Label> m_fontBtnLabel;
    QPointer<platform::Label> m_styleBtnLabel;
    QPointer<platform::Label> m_addBtnLabel;

    QPointer<ZoomRotateEditView> m_startingLine;
    bool m_loadingPanels = false;
};
