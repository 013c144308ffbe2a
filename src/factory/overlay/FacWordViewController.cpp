/*
 * Runs the word tool's screen: it builds the bottom bar of five tabs, the panel strip and the
 * editing box, puts the photo inside the line layer (m_tapView) and fills the panels through a
 * worker before the screen is first shown. The tab and panel methods, the editing box and the line
 * layer all act on one active line, which takes the current colour, font and alignment. A line can
 * be created while the box opens (m_addNew), and is then removed again if editing is cancelled.
 * Applying, saving and comparing flatten the lines into an image, leaving out the starting line
 * while it still holds only the editing hint.
 */
#include "factory/overlay/FacWordViewController.h"

#include <QCoreApplication>

#include <array>
#include <memory>

#include "factory/editor/FacImageView.h"
#include "factory/overlay/OverlayFontList.h"
#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/core/Bundle.h"
#include "platform/core/NestedWait.h"
#include "platform/core/Worker.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoveringView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"
#include "shell/image/ProjectUtil.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/PubLoadingView.h"

using namespace platform;

namespace {

// The screen's layout (its interface file).
constexpr QRectF kRootFrame(0, 0, 320, 460);
// The root is 460 tall, so a bar 60 tall at y 400 sits flush with its bottom edge.
constexpr QRectF kBottomBarFrame(0, 400, 320, 60);
constexpr qreal kBarButtonY = 4;
constexpr QSizeF kBarButtonSize(59, 51);
// Slot n starts at 2 + 64·n. Slot 4 therefore spans 258 to 317, so all five 59-wide buttons fit in
// the 320-wide bar.
constexpr qreal kBarButtonStep = 64;
constexpr qreal kBarButtonX = 2;
constexpr qreal kBarLabelY = 38;
constexpr qreal kBarLabelHeight = 16;
constexpr qreal kBarLabelFontSize = 11;

// Fetches a theme image by name from the shared style manager.
QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

// Lets literal names be passed without building a QString at each call.
QImage styled(const char* name) {
    return styled(QString::fromLatin1(name));
}

// Takes the window's touches away while it lives, and gives them back as they were.
class WindowInputPause {
public:
    // With no key window nothing is changed, and the destructor then restores nothing.
    WindowInputPause() {
        if (Window* window = Window::keyWindow()) {
            m_root = window->windowView();
            m_wasEnabled = m_root->isUserInteractionEnabled();
            m_root->setUserInteractionEnabled(false);
        }
    }
    ~WindowInputPause() {
        // m_root is a QPointer, so a window view destroyed during the pause is skipped instead of
        // touched.
        if (m_root) {
            m_root->setUserInteractionEnabled(m_wasEnabled);
        }
    }
    WindowInputPause(const WindowInputPause&) = delete;
    WindowInputPause& operator=(const WindowInputPause&) = delete;

private:
    QPointer<View> m_root;
    bool m_wasEnabled = true;
};

}  // namespace

FacWordViewController::FacWordViewController(QObject* parent) : FactorySubViewController(parent) {}

// The text view may outlive this controller, so it must not keep calling back into it as its
// delegate.
FacWordViewController::~FacWordViewController() {
    if (m_editBox.editTextView) {
        m_editBox.editTextView->setDelegate(nullptr);
    }
}

QColor FacWordViewController::brushColor(int index) {
    return FacWordPanels::brushColor(index);
}

// --- Building the screen ------------------------------------------------------------------------

void FacWordViewController::loadView() {
    // The layout numbers below are placed in this 320×460 root.
    auto* root = new View(kRootFrame);
    setView(root);

    auto* bottom = new View(kBottomBarFrame);
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    root->addSubview(bottom);
    setBottomView(bottom);
    // Each call adds one button and one caption label in the given slot, and stores the label
    // through the reference. The label starts at y 38, inside the lower part of the button's 4–55
    // span.
    const auto barButton = [bottom](int slot, QPointer<Label>& label) {
        const qreal x = kBarButtonX + kBarButtonStep * slot;
        auto* button = new Button(QRectF(QPointF(x, kBarButtonY), kBarButtonSize));
        bottom->addSubview(button);
        label = new Label(QRectF(x, kBarLabelY, kBarButtonSize.width(), kBarLabelHeight));
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setFont(Font::systemFontOfSize(kBarLabelFontSize));
        label->setTextAlignment(TextAlignment::Center);
        bottom->addSubview(label);
        return button;
    };
    m_zoomButton = barButton(0, m_zoomBtnLabel);
    m_colorsButton = barButton(1, m_colorBtnLabel);
    m_fontsButton = barButton(2, m_fontBtnLabel);
    m_stylesButton = barButton(3, m_styleBtnLabel);
    m_addButton = barButton(4, m_addBtnLabel);
    // The button is captured as a raw pointer; clickZoom ignores any sender that is not the
    // current m_zoomButton.
    Button* zoom = m_zoomButton;
    m_zoomButton->addTarget(
        this, [this, zoom] { clickZoom(zoom); }, ControlEvent::TouchUpInside);
    m_colorsButton->addTarget(
        this, [this] { clickColor(); }, ControlEvent::TouchUpInside);
    m_fontsButton->addTarget(
        this, [this] { clickFont(); }, ControlEvent::TouchUpInside);
    m_stylesButton->addTarget(
        this, [this] { clickStyle(); }, ControlEvent::TouchUpInside);
    m_addButton->addTarget(
        this, [this] { addWord(); }, ControlEvent::TouchUpInside);

    // The strip must exist before hold is called, because hold works on bottomScrollView. The
    // strip starts lowered, so it does not hold the keys yet.
    m_panels.build(root, bottom);
    // Raised, the panels hold the keys; Escape lowers them as the zoom tab does.
    CoveringView::hold(m_panels.bottomScrollView, [this] { clickZoom(m_zoomButton); });
    CoveringView::setHolding(m_panels.bottomScrollView, false);
    m_editBox.build(this, root);
}

void FacWordViewController::loadImageResource() {
    // Needs loadView to have run, because every view set here was created there.
    m_panels.bottomScrollViewBGImageView->setImage(styled("fa_xxl_bg"));
    m_zoomButton->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    m_zoomButton->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Selected);
    // A tab's selected art uses its normal name with a '1' appended, for example
    // "FacWordView/fa_wzsl_ys_btn" becomes "FacWordView/fa_wzsl_ys_btn1".
    const std::array<std::pair<Button*, const char*>, 3> tabs = {{
        {m_colorsButton, "FacWordView/fa_wzsl_ys_btn"},
        {m_fontsButton, "FacWordView/fa_wzsl_wz_btn"},
        {m_stylesButton, "FacWordView/fa_wzsl_zq_btn"},
    }};
    for (const auto& [tab, art] : tabs) {
        tab->setImageForState(styled(art), ControlState::Normal);
        tab->setImageForState(styled(QString::fromLatin1(art) + QLatin1Char('1')),
                              ControlState::Selected);
    }
    m_addButton->setImageForState(styled("FacWordView/fa_wzsl_zj_btn"), ControlState::Normal);
    m_addButton->setImageForState(styled("FacWordView/fa_wzsl_zj_btn1"), ControlState::Highlighted);
    m_editBox.loadImages();
}

void FacWordViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    // Set so that the first viewDidAppear adds the starting hint line.
    m_needZoom = true;
    loadImageResource();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("AddWordControllerTitle")));

    // The photo becomes the tap view's tap subview, so lines are added as children of the photo.
    // Sending the tap view to the back keeps it under the top bar and the bottom bar added
    // earlier.
    m_tapView = new FacWordElementMngView(view()->bounds());
    m_tapView->setDelegate(this);
    FacImageView* photo = currentImageView();
    photo->setImage(image() ? image()->modifyImage() : QImage());
    m_tapView->setTapSubview(photo);
    m_tapView->addSubview(photo);
    m_tapView->reloadData();
    m_tapView->setBottomView(bottomView());
    view()->addSubview(m_tapView);
    view()->sendSubviewToBack(m_tapView);

    // Lowered, the strip hides behind the bottom bar's background.
    if (ImageView* barBackground = bottomBackImageView()) {
        // Only when the bar has a background image; otherwise the strip keeps its place from
        // build.
        view()->insertSubviewBelowSubview(m_panels.bottomScrollView, barBackground);
    }
    // Starts lowered without animation, which also releases the key hold.
    raisePanelStrip(false, false);

    m_editBox.buildTextView(view(), this);

    // The colour panel (0) is the one shown first.
    changeStyleView(0);
    m_curTextColor = Qt::white;
    m_curTextFontName = OverlayFontList::firstFamily();
    // The same defaults as the member initialisers, set again here for each load of the view.
    m_curTextAlignment = 1;
    m_zoomButton->setSelected(false);
    m_editBox.editWordTopBarTitle->setText(
        localizedString(QStringLiteral("FacWord_EditTextTitle")));
    m_zoomBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    m_colorBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Color")));
    m_fontBtnLabel->setText(localizedString(QStringLiteral("FacWord_fontBtn")));
    m_styleBtnLabel->setText(localizedString(QStringLiteral("FacWord_style")));
    m_addBtnLabel->setText(localizedString(QStringLiteral("FacWord_Add")));
    // These panel views must exist here, because m_panels.build has already run in loadView.
    for (ScrollView* panel :
         {m_panels.colorView.data(), m_panels.fontView.data(), m_panels.styleView.data()}) {
        panel->setShowsHorizontalScrollIndicator(false);
    }

    // The loading overlay stays up until viewDidAppear dismisses it.
    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("Home_Loading")));
    // Blocks in a nested wait until the buttons exist, so they are already in place when the view
    // appears.
    loadWordViewResource();
    showBackground();
}

// isLoadingPanels reports true for the whole of this call, including the nested wait.
void FacWordViewController::loadWordViewResource() {
    m_loadingPanels = true;
    // Shared ownership lets the worker lambda, the queued lambda and this function all keep the
    // wait alive, whichever finishes last.
    auto wait = std::make_shared<NestedWait>();
    // The nested wait spins the event loop, so the controller can be destroyed before this
    // function returns.
    const QPointer<FacWordViewController> self(this);
    {
        // Half-built, neither this screen nor the one under it may take a touch or a key.
        const WindowInputPause pause;
        // The worker captures only self and wait, and calls the static loader, so it never touches
        // the controller off the main thread.
        Worker::start(nullptr, [self, wait](WorkerToken&) {
            PanelContents contents = loadWordViewResourceInBack();
            // The buttons are views: they are made on the main thread, which then ends the wait.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, wait, contents = std::move(contents)] {
                    // The buttons are skipped if the controller is already gone, but finish is
                    // still called, so the wait always returns.
                    if (self) {
                        self->loadButtons(contents);
                    }
                    wait->finish();
                },
                Qt::QueuedConnection);
        });
        // The pause is still in force here, so no touch reaches any view while the event loop
        // runs.
        wait->waitWithoutInput();
    }
    // this may have been destroyed during the wait, so the member is written only when self is
    // still alive.
    if (self) {
        m_loadingPanels = false;
    }
}

FacWordViewController::PanelContents FacWordViewController::loadWordViewResourceInBack() {
    return FacWordPanels::loadContents();
}

void FacWordViewController::loadButtons(const PanelContents& contents) {
    m_panels.loadButtons(this, contents);
}

void FacWordViewController::colorViewAddSubview(Button* button) {
    m_panels.addColorButton(button);
}

void FacWordViewController::fontViewAddSubview(Button* button) {
    m_panels.addFontButton(button);
}

void FacWordViewController::styleViewAddSubview(Button* button) {
    m_panels.addStyleButton(button);
}

void FacWordViewController::markPanelButton(QPointer<Button>& marked, Button* tapped) {
    FacWordPanels::markButton(marked, tapped);
}

// Calls ViewController's version directly, skipping FactorySubViewController's.
void FacWordViewController::viewDidAppear(bool animated) {
    // The base's hint board is not shown on this screen.
    ViewController::viewDidAppear(animated);
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    // m_needZoom keeps the starting hint to the first appearance only.
    if (!m_needZoom) {
        return;
    }
    // The hint line is 150×150; addLine gives it the current colour, font and alignment.
    Label* hint =
        makeLine(kStartingLineSize, localizedString(QStringLiteral("doubleTapWordToEdit")));
    addLine(hint);
    // Recorded so untouchedHint can recognise it later. m_addNew is false, so cancelling an edit
    // of the hint never removes it.
    m_startingLine = m_tapView->activeElement();
    m_addNew = false;
    markChanged(true);
    m_needZoom = false;
}

// --- Lines --------------------------------------------------------------------------------------

Label* FacWordViewController::makeLine(const QSizeF& size, const QString& text) {
    // The label starts at the origin; the tap view places it. Zero lines and a zero minimum font
    // size let the text wrap without a line limit.
    auto* label = new Label(QRectF(QPointF(0, 0), size));
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setMinimumFontSize(0);
    return label;
}

// The style is applied after the add, so it goes to the line just added, which is then the active
// one.
void FacWordViewController::addLine(Label* label) {
    m_tapView->addNewElement(label);
    m_tapView->setFacTextColor(m_curTextColor);
    m_tapView->setFacTextFont(m_curTextFontName);
    m_tapView->setFacTextAlignment(m_curTextAlignment);
    // Operation type 1 lets one-finger touches edit lines.
    m_tapView->switchOperationType(1);
}

void FacWordViewController::markChanged(bool changed) {
    // The image may be null; the save button is toggled either way.
    if (image()) {
        image()->setImageHaveChanged(changed);
    }
    if (changed) {
        enableSaveButton();
    } else {
        disableSaveButton();
    }
}

void FacWordViewController::addWord() {
    // Adds a 100×100 placeholder line and opens the box on it. m_addNew = true makes a cancel
    // remove the line again.
    m_zoomButton->setEnabled(true);
    addLine(makeLine(kNewLineSize, localizedString(QStringLiteral("typeInWord"))));
    m_addNew = true;
    markChanged(true);
    gotoEditWord();
}

void FacWordViewController::tapDetectingViewGotDoubleTapAtPoint(TapDetectingView* view,
                                                                const QPointF& tapPoint) {
    Q_UNUSED(view);
    Q_UNUSED(tapPoint);
    // A double tap edits an existing line, so a cancel must not delete it.
    m_addNew = false;
    gotoEditWord();
}

void FacWordViewController::tapDetectingViewGotImageChanged(TapDetectingView* view,
                                                            const QPointF& point) {
    Q_UNUSED(view);
    Q_UNUSED(point);
    // Any change in the layer deselects all tabs and lowers the strip. Save stays on only while at
    // least one line remains.
    selectTab(nullptr);
    raisePanelStrip(false, true);
    markChanged(m_tapView->getTotalElementsCount() > 0);
}

// --- The editing box ----------------------------------------------------------------------------

void FacWordViewController::gotoEditWord() {
    // Does nothing when the box is already open or no line is selected.
    if (m_editBox.isOpen()) {
        return;
    }
    Label* label = m_tapView ? m_tapView->getCurrentSelectedWord() : nullptr;
    if (label == nullptr) {
        return;
    }
    // The box writes into the active line when it closes: no touch may pick another meanwhile.
    m_tapView->setUserInteractionEnabled(false);
    // The box, the hidden top bar and the lowered strip together leave only the editing box in
    // use.
    m_tapView->hideAlphaSliderView();
    m_editBox.open(label, view());
    hidesTopBar();
    selectTab(nullptr);
    raisePanelStrip(false, true);
}

void FacWordViewController::textViewDidBeginEditing(TextView* textView) {
    Q_UNUSED(textView);
    const QPointer<FacWordViewController> self(this);
    // When the box has risen with the keyboard, the bottom bar is hidden. self guards against the
    // controller being gone when the callback runs.
    m_editBox.riseWithKeyboard([self] {
        if (self) {
            self->bottomView()->setHidden(true);
        }
    });
}

void FacWordViewController::endEditing() {
    closeEditBox(Close::Done);
}

void FacWordViewController::cancelEdit() {
    closeEditBox(Close::Cancel);
}

void FacWordViewController::closeEditBox(Close close) {
    if (!m_editBox.isOpen()) {
        return;
    }
    const QPointer<FacWordViewController> self(this);
    // Runs when the close ends. Done writes the typed text into the line; Cancel keeps the line's
    // old text and, for a new line, removes it.
    m_editBox.close([self, close] {
        if (!self) {
            return;
        }
        self->selectTab(nullptr);
        self->bottomView()->setHidden(false);
        self->m_tapView->setUserInteractionEnabled(true);
        if (close == Close::Done) {
            self->dismissKeyBoardAnimStoped();
        } else {
            self->dismissKeyBoardCanelAnimStoped();
        }
    });
    hidesTopBar();
}

void FacWordViewController::dismissKeyBoardAnimStoped() {
    // Writes the box's text into the currently selected line.
    m_tapView->resetCurrentSelectedWithStr(m_editBox.editTextView->text());
}

void FacWordViewController::dismissKeyBoardCanelAnimStoped() {
    // nullopt leaves the line's text unchanged. A line made by addWord is then removed, and save
    // is recomputed from the lines that are left.
    m_tapView->resetCurrentSelectedWithStr(std::nullopt);
    if (m_addNew) {
        m_tapView->removeSelected();
        markChanged(m_tapView->getTotalElementsCount() > 0);
    }
}

// --- Tabs and panels ----------------------------------------------------------------------------

void FacWordViewController::selectTab(Button* tab) {
    // Passing nullptr deselects all four tabs. The add button is never marked.
    for (Button* each : {m_zoomButton.data(), m_colorsButton.data(), m_fontsButton.data(),
                         m_stylesButton.data()}) {
        each->setSelected(each == tab);
    }
}

void FacWordViewController::raisePanelStrip(bool raised, bool animated) {
    // The strip holds the keys only while raised, so Escape then lowers it through clickZoom.
    CoveringView::setHolding(m_panels.bottomScrollView, raised);
    m_panels.raise(bottomView(), raised, animated);
}

void FacWordViewController::changeStyleView(int panel) {
    m_panels.showPanel(panel);
}

void FacWordViewController::clickColor() {
    showPanel(m_colorsButton, 0);
}

void FacWordViewController::clickFont() {
    showPanel(m_fontsButton, 1);
}

void FacWordViewController::clickStyle() {
    showPanel(m_stylesButton, 2);
}

void FacWordViewController::showPanel(Button* tab, int panel) {
    selectTab(tab);
    changeStyleView(panel);
    raisePanelStrip(true, true);
    m_tapView->hideAlphaSliderView();
    m_tapView->switchOperationType(1);
}

void FacWordViewController::clickZoom(Button* sender) {
    // Ignores calls from anything other than the zoom button itself, including a null sender.
    if (sender == nullptr || sender != m_zoomButton) {
        return;
    }
    selectTab(m_zoomButton);
    raisePanelStrip(false, true);
    // Type 0 makes one-finger touches go to the photo instead of the lines.
    m_tapView->switchOperationType(0);
    m_tapView->clearSelected();
}

void FacWordViewController::colorSelectedAction(Button* button) {
    // Colour buttons are tagged with kColorTagBase plus the palette index, for example tag 305
    // gives index 5. An index outside the palette gives white.
    m_curTextColor = brushColor(button->tag() - kColorTagBase);
    m_tapView->setFacTextColor(m_curTextColor);
    markPanelButton(m_panels.currentSelectedColorButton, button);
}

void FacWordViewController::fontSelectedAction(Button* button) {
    const int index = button->tag();
    // The tag is an index into fontFamilies; a tag out of range is ignored.
    if (index < 0 || index >= m_panels.fontFamilies.size()) {
        return;
    }
    m_curTextFontName = m_panels.fontFamilies[index];
    m_tapView->setFacTextFont(m_curTextFontName);
    markPanelButton(m_panels.currentSelectedFontButton, button);
}

void FacWordViewController::styleSelectedAction(Button* button) {
    // The tag is used directly as the alignment value.
    m_curTextAlignment = button->tag();
    m_tapView->setFacTextAlignment(m_curTextAlignment);
    markPanelButton(m_panels.currentSelectedStyleButton, button);
}

void FacWordViewController::resetCurrentImgViewWithAdFrame() {
    // Puts the strip back without animation: raised if a panel tab is selected, lowered otherwise.
    // The alpha panel is then placed again above the bar.
    raisePanelStrip(
        m_colorsButton->isSelected() || m_fontsButton->isSelected() || m_stylesButton->isSelected(),
        false);
    m_tapView->setBottomView(bottomView());
}

// --- Apply, compare, reset ----------------------------------------------------------------------

ZoomRotateEditView* FacWordViewController::untouchedHint() const {
    // The starting line counts as the hint only while it is still attached and its text still
    // equals the hint string. Editing the text, or removing the line, ends that.
    if (!m_startingLine || m_startingLine->superview() == nullptr) {
        return nullptr;
    }
    const auto* label = qobject_cast<Label*>(m_startingLine->elementView());
    return label != nullptr &&
                   label->text() == localizedString(QStringLiteral("doubleTapWordToEdit"))
               ? m_startingLine.data()
               : nullptr;
}

QImage FacWordViewController::flattened(const QSize& size) {
    ZoomRotateEditView* hint = untouchedHint();
    // The hint's own hidden state is remembered and restored after rendering, so it is left out of
    // the picture without changing the screen.
    const bool hintWasHidden = hint != nullptr && hint->isHidden();
    if (hint != nullptr) {
        hint->setHidden(true);
    }
    const QImage result = m_tapView->getCurrentLayerImage(size);
    if (hint != nullptr) {
        hint->setHidden(hintWasHidden);
    }
    return result;
}

void FacWordViewController::applyButtonAction() {
    // The editing hint alone is nothing to apply.
    if (m_tapView && image() &&
        m_tapView->getTotalElementsCount() == (untouchedHint() != nullptr ? 1 : 0)) {
        image()->setImageHaveChanged(false);
    }
    FactorySubViewController::applyButtonAction();
}

void FacWordViewController::saveCurrentImage() {
    FacImageView* photo = currentImageView();
    if (!m_tapView || !image() || !photo) {
        return;
    }
    // Flattened at the full pixel size of the photo's own image.
    image()->setModifyImage(flattened(photo->image().size()));
}

QImage FacWordViewController::getImageToCompare() {
    FacImageView* photo = currentImageView();
    if (!m_tapView || !photo) {
        return FactorySubViewController::getImageToCompare();
    }
    // Compared at the fitted view size from the helper, not at the photo's full size.
    const QSizeF fitted = ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidth(
                              QSizeF(photo->image().size()), 380, 320)
                              .size();
    return flattened(fitted.toSize());
}

void FacWordViewController::resetCurrentImageView() {
    FactorySubViewController::resetCurrentImageView();
    // Along with the base reset, every line is removed.
    m_tapView->clearAllElements();
}
