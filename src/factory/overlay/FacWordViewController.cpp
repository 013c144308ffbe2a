#include "factory/overlay/FacWordViewController.h"

#include <QCoreApplication>
#include <QThread>

#include <array>
#include <memory>

#include "factory/editor/FacImageView.h"
#include "factory/overlay/OverlayFontList.h"
#include "factory/overlay/ZoomRotateEditView.h"
#include "platform/core/Bundle.h"
#include "platform/core/NestedWait.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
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

struct BrushColorEntry {
    int red;
    int green;
    int blue;
};

// The text palette; swatch art "FacDoodle/fa_tyjm_rs%d" shows entry i as number i + 1.
constexpr std::array<BrushColorEntry, FacWordViewController::kBrushColorCount> BRUSHCOLOR = {{
    {222, 128, 128}, {255, 0, 0},   {132, 20, 20}, {94, 194, 194},  {20, 210, 210},  {18, 95, 95},
    {219, 165, 110}, {255, 153, 0}, {128, 65, 10}, {185, 155, 255}, {97, 100, 206},  {30, 30, 216},
    {255, 250, 167}, {255, 255, 0}, {218, 175, 0}, {236, 135, 233}, {102, 0, 204},   {109, 19, 109},
    {122, 210, 122}, {35, 213, 35}, {32, 122, 32}, {255, 255, 255}, {144, 144, 144}, {0, 0, 0},
}};

// The screen's layout (its interface file).
constexpr QRectF kRootFrame(0, 0, 320, 460);
constexpr QRectF kBottomBarFrame(0, 400, 320, 60);
constexpr qreal kBarButtonY = 4;
constexpr QSizeF kBarButtonSize(59, 51);
constexpr qreal kBarButtonStep = 64;
constexpr qreal kBarButtonX = 2;
constexpr qreal kBarLabelY = 38;
constexpr qreal kBarLabelHeight = 16;
constexpr qreal kBarLabelFontSize = 11;
constexpr QSizeF kPanelStripSize(320, 50);
constexpr qreal kPanelWidth = 320;
constexpr QRectF kEditBarFrame(0, 0, 320, 41);
constexpr QRectF kKeyboardBarFrame(0, 420, 320, 40);
constexpr QSizeF kKeyboardButtonSize(53, 40);
constexpr qreal kKeyboardButtonMargin = 6;
// Panel buttons.
constexpr qreal kSwatchX = 8;
constexpr qreal kSwatchStep = 52;
constexpr QSizeF kSwatchSize(49, 40);
constexpr qreal kPanelButtonY = 4;
constexpr qreal kStyleX = 50;
constexpr qreal kStyleStep = 80;
constexpr QSizeF kStyleSize(59, 42);
constexpr qreal kStyleContentWidth = 290;
constexpr qreal kTitleFontSize = 17;
constexpr double kSlideSeconds = 0.3;

constexpr std::array<std::array<const char*, 2>, FacWordViewController::kStyleCount> kStyleArt = {{
    {"FacWordView/fa_wxkj_bg", "FacWordView/fa_xxkj_bg"},
    {"FacWordView/fa_wxkz_bg", "FacWordView/fa_xxkz_bg"},
    {"FacWordView/fa_wxky_bg", "FacWordView/fa_xxky_bg"},
}};

QImage styled(const QString& name) {
    return PublicStyleManager::sharedPublicStyleManager().getStyledImage(name);
}

QImage styled(const char* name) {
    return styled(QString::fromLatin1(name));
}

// Takes the window's touches away while it lives, and gives them back as they were.
class WindowInputPause {
public:
    WindowInputPause() {
        if (Window* window = Window::keyWindow()) {
            m_root = window->windowView();
            m_wasEnabled = m_root->isUserInteractionEnabled();
            m_root->setUserInteractionEnabled(false);
        }
    }
    ~WindowInputPause() {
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

FacWordViewController::~FacWordViewController() {
    if (m_editTextView) {
        m_editTextView->setDelegate(nullptr);
    }
}

QColor FacWordViewController::brushColor(int index) {
    if (index < 0 || index >= kBrushColorCount) {
        return Qt::white;
    }
    const BrushColorEntry& entry = BRUSHCOLOR[size_t(index)];
    return QColor::fromRgbF(float(entry.red) / 255, float(entry.green) / 255,
                            float(entry.blue) / 255, 1.0F);
}

// --- Building the screen ------------------------------------------------------------------------

void FacWordViewController::loadView() {
    auto* root = new View(kRootFrame);
    setView(root);

    auto* bottom = new View(kBottomBarFrame);
    bottom->setAutoresizingMask(View::FlexibleTopMargin);
    root->addSubview(bottom);
    setBottomView(bottom);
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

    // The panel strip lies behind the bottom bar when lowered.
    m_bottomScrollView = new View(QRectF(QPointF(0, kBottomBarFrame.y()), kPanelStripSize));
    m_bottomScrollView->setClipsToBounds(true);
    root->insertSubviewBelowSubview(m_bottomScrollView, bottom);
    m_bottomScrollViewBGImageView = new ImageView(QRectF(QPointF(0, 0), kPanelStripSize));
    m_bottomScrollView->addSubview(m_bottomScrollViewBGImageView);
    m_contentView = new View(QRectF(0, 0, 3 * kPanelWidth, kPanelStripSize.height()));
    m_bottomScrollView->addSubview(m_contentView);
    const auto panel = [this](int index) {
        auto* scroll =
            new ScrollView(QRectF(kPanelWidth * index, 0, kPanelWidth, kPanelStripSize.height()));
        scroll->setBackgroundColor(Qt::transparent);
        m_contentView->addSubview(scroll);
        return scroll;
    };
    m_colorView = panel(0);
    m_fontView = panel(1);
    m_styleView = panel(2);

    m_editWordTopBarBGView = new View(kEditBarFrame);
    m_editWordTopBarBGView->setAlpha(0);
    m_editWordTopBarBGImageView = new ImageView(QRectF(QPointF(0, 0), kEditBarFrame.size()));
    m_editWordTopBarBGView->addSubview(m_editWordTopBarBGImageView);
    m_editWordTopBarTitle = new Label(QRectF(QPointF(0, 0), kEditBarFrame.size()));
    m_editWordTopBarTitle->setBackgroundColor(Qt::transparent);
    m_editWordTopBarTitle->setTextColor(Qt::white);
    m_editWordTopBarTitle->setTextAlignment(TextAlignment::Center);
    m_editWordTopBarBGView->addSubview(m_editWordTopBarTitle);
    root->addSubview(m_editWordTopBarBGView);

    m_editKeyBoardBGView = new View(kKeyboardBarFrame);
    m_editKeyBoardBGView->setHidden(true);
    m_editKeyBoardBGImageView = new ImageView(QRectF(QPointF(0, 0), kKeyboardBarFrame.size()));
    m_editKeyBoardBGView->addSubview(m_editKeyBoardBGImageView);
    m_addCancelButton = new Button(QRectF(QPointF(kKeyboardButtonMargin, 0), kKeyboardButtonSize));
    m_addDoneButton = new Button(QRectF(
        QPointF(kKeyboardBarFrame.width() - kKeyboardButtonMargin - kKeyboardButtonSize.width(), 0),
        kKeyboardButtonSize));
    m_addCancelButton->addTarget(
        this, [this] { cancelEdit(); }, ControlEvent::TouchUpInside);
    m_addDoneButton->addTarget(
        this, [this] { endEditing(); }, ControlEvent::TouchUpInside);
    m_editKeyBoardBGView->addSubview(m_addCancelButton);
    m_editKeyBoardBGView->addSubview(m_addDoneButton);
    root->addSubview(m_editKeyBoardBGView);
}

void FacWordViewController::loadImageResource() {
    m_bottomScrollViewBGImageView->setImage(styled("fa_xxl_bg"));
    m_zoomButton->setImageForState(ProjectUtil::getZoomImage(), ControlState::Normal);
    m_zoomButton->setImageForState(ProjectUtil::getSelectedZoomImage(), ControlState::Selected);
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
    const StretchableImage keyBackground(styled("PubKeyBoard/fa_ct_btn"));
    m_addDoneButton->setImageForState(styled("PubKeyBoard/fa_gh"), ControlState::Normal);
    m_addDoneButton->setBackgroundImageForState(keyBackground, ControlState::Normal);
    m_addCancelButton->setImageForState(styled("PubKeyBoard/fa_ch"), ControlState::Normal);
    m_addCancelButton->setBackgroundImageForState(keyBackground, ControlState::Normal);
    m_editKeyBoardBGImageView->setImage(styled("PubKeyBoard/fa_ct_bg"));
    m_editWordTopBarBGImageView->setImage(styled("FacTopBar/fa_sl_bg"));
}

void FacWordViewController::viewDidLoad() {
    FactorySubViewController::viewDidLoad();
    m_needZoom = true;
    loadImageResource();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    view()->addSubview(getTopBarView());
    setTitleStr(localizedString(QStringLiteral("AddWordControllerTitle")));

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
        view()->insertSubviewBelowSubview(m_bottomScrollView, barBackground);
    }
    raisePanelStrip(false, false);

    m_editTextView = new TextView(kEditTextStartFrame);
    m_editTextView->setBackgroundColor(Qt::white);
    m_editTextView->setDelegate(this);
    m_editTextView->setHidden(true);
    view()->addSubview(m_editTextView);

    changeStyleView(0);
    m_curTextColor = Qt::white;
    m_curTextFontName = OverlayFontList::firstFamily();
    m_curTextAlignment = 1;
    m_zoomButton->setSelected(false);
    m_editWordTopBarTitle->setText(localizedString(QStringLiteral("FacWord_EditTextTitle")));
    m_zoomBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Zoom")));
    m_colorBtnLabel->setText(localizedString(QStringLiteral("FacDrawBaseBtn_Color")));
    m_fontBtnLabel->setText(localizedString(QStringLiteral("FacWord_fontBtn")));
    m_styleBtnLabel->setText(localizedString(QStringLiteral("FacWord_style")));
    m_addBtnLabel->setText(localizedString(QStringLiteral("FacWord_Add")));
    for (ScrollView* panel : {m_colorView.data(), m_fontView.data(), m_styleView.data()}) {
        panel->setShowsHorizontalScrollIndicator(false);
    }

    PubLoadingView::sharedPubLoadingView().showMessageWithIndicator(
        localizedString(QStringLiteral("Home_Loading")));
    loadWordViewResource();
    showBackground();
}

FacWordViewController::PanelContents FacWordViewController::loadWordViewResourceInBack() {
    PanelContents contents;
    contents.families = OverlayFontList::families();
    contents.titleFonts.reserve(contents.families.size());
    for (const QString& family : contents.families) {
        contents.titleFonts.append(Font::fontWithNameSize(family, kTitleFontSize));
    }
    return contents;
}

void FacWordViewController::loadWordViewResource() {
    m_loadingPanels = true;
    auto wait = std::make_shared<NestedWait>();
    const QPointer<FacWordViewController> self(this);
    QThread* worker = QThread::create([self, wait] {
        PanelContents contents = loadWordViewResourceInBack();
        // The buttons are views: they are made on the main thread, which then ends the wait.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, wait, contents = std::move(contents)] {
                if (self) {
                    self->loadButtons(contents);
                }
                wait->finish();
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    {
        // Half-built, neither this screen nor the one under it may take a touch or a key.
        const WindowInputPause pause;
        worker->start();
        wait->waitWithoutInput();
    }
    if (self) {
        m_loadingPanels = false;
    }
}

void FacWordViewController::loadButtons(const PanelContents& contents) {
    const StretchableImage tile(styled("fa_xk_bg"));
    const StretchableImage markedTile(styled("fa_xzk_btn"));
    for (int i = 0; i < kBrushColorCount; ++i) {
        auto* swatch =
            new Button(QRectF(QPointF(kSwatchX + kSwatchStep * i, kPanelButtonY), kSwatchSize));
        swatch->setBackgroundImageForState(tile, ControlState::Normal);
        swatch->setBackgroundImageForState(markedTile, ControlState::Selected);
        swatch->setImageForState(styled(QStringLiteral("FacDoodle/fa_tyjm_rs%1").arg(i + 1)),
                                 ControlState::Normal);
        swatch->setTag(kColorTagBase + i);
        swatch->addTarget(
            this, [this, swatch] { colorSelectedAction(swatch); }, ControlEvent::TouchUpInside);
        colorViewAddSubview(swatch);
    }
    m_fontFamilies = contents.families;
    for (int i = 0; i < m_fontFamilies.size(); ++i) {
        auto* button =
            new Button(QRectF(QPointF(kSwatchX + kSwatchStep * i, kPanelButtonY), kSwatchSize));
        button->setBackgroundImageForState(tile, ControlState::Normal);
        button->setBackgroundImageForState(markedTile, ControlState::Selected);
        for (const ControlState state :
             {ControlState::Normal, ControlState::Highlighted, ControlState::Selected}) {
            button->setTitleForState(QStringLiteral("A"), state);
            button->setTitleColorForState(Qt::black, state);
        }
        button->titleLabel()->setFont(contents.titleFonts.value(i));
        button->setAdjustsImageWhenHighlighted(false);
        button->setTag(i);
        button->addTarget(
            this, [this, button] { fontSelectedAction(button); }, ControlEvent::TouchUpInside);
        fontViewAddSubview(button);
    }
    for (int i = 0; i < kStyleCount; ++i) {
        auto* button =
            new Button(QRectF(QPointF(kStyleX + kStyleStep * i, kPanelButtonY), kStyleSize));
        button->setImageForState(styled(kStyleArt[size_t(i)][0]), ControlState::Normal);
        button->setImageForState(styled(kStyleArt[size_t(i)][1]), ControlState::Selected);
        button->setTag(i);
        button->addTarget(
            this, [this, button] { styleSelectedAction(button); }, ControlEvent::TouchUpInside);
        styleViewAddSubview(button);
    }
}

void FacWordViewController::colorViewAddSubview(Button* button) {
    m_colorView->addSubview(button);
    m_colorView->setContentSize(
        QSizeF(button->frame().right() + kSwatchStep - kSwatchSize.width(), kSwatchSize.height()));
    if (!m_currentSelectedColorButton) {
        markPanelButton(m_currentSelectedColorButton, button);
    }
}

void FacWordViewController::fontViewAddSubview(Button* button) {
    m_fontView->addSubview(button);
    m_fontView->setContentSize(
        QSizeF(button->frame().right() + kSwatchStep - kSwatchSize.width(), kSwatchSize.height()));
    if (!m_currentSelectedFontButton) {
        markPanelButton(m_currentSelectedFontButton, button);
    }
}

void FacWordViewController::styleViewAddSubview(Button* button) {
    m_styleView->addSubview(button);
    m_styleView->setContentSize(QSizeF(kStyleContentWidth, kStyleSize.height()));
    if (!m_currentSelectedStyleButton) {
        markPanelButton(m_currentSelectedStyleButton, button);
    }
}

void FacWordViewController::markPanelButton(QPointer<Button>& marked, Button* tapped) {
    if (marked == tapped) {
        return;
    }
    if (marked) {
        marked->setSelected(false);
    }
    tapped->setSelected(true);
    marked = tapped;
}

void FacWordViewController::viewDidAppear(bool animated) {
    // The base's hint board is not shown on this screen.
    ViewController::viewDidAppear(animated);
    PubLoadingView::sharedPubLoadingView().dismissLoadingViewWithMessage();
    if (!m_needZoom) {
        return;
    }
    Label* hint =
        makeLine(kStartingLineSize, localizedString(QStringLiteral("doubleTapWordToEdit")));
    addLine(hint);
    m_startingLine = m_tapView->activeElement();
    m_addNew = false;
    markChanged(true);
    m_needZoom = false;
}

// --- Lines --------------------------------------------------------------------------------------

Label* FacWordViewController::makeLine(const QSizeF& size, const QString& text) {
    auto* label = new Label(QRectF(QPointF(0, 0), size));
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setMinimumFontSize(0);
    return label;
}

void FacWordViewController::addLine(Label* label) {
    m_tapView->addNewElement(label);
    m_tapView->setFacTextColor(m_curTextColor);
    m_tapView->setFacTextFont(m_curTextFontName);
    m_tapView->setFacTextAlignment(m_curTextAlignment);
    m_tapView->switchOperationType(1);
}

void FacWordViewController::markChanged(bool changed) {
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
    m_addNew = false;
    gotoEditWord();
}

void FacWordViewController::tapDetectingViewGotImageChanged(TapDetectingView* view,
                                                            const QPointF& point) {
    Q_UNUSED(view);
    Q_UNUSED(point);
    selectTab(nullptr);
    raisePanelStrip(false, true);
    markChanged(m_tapView->getTotalElementsCount() > 0);
}

// --- The editing box ----------------------------------------------------------------------------

void FacWordViewController::gotoEditWord() {
    if (!m_editTextView->isHidden()) {
        return;
    }
    Label* label = m_tapView ? m_tapView->getCurrentSelectedWord() : nullptr;
    if (label == nullptr) {
        return;
    }
    // The box writes into the active line when it closes: no touch may pick another meanwhile.
    m_tapView->setUserInteractionEnabled(false);
    m_tapView->hideAlphaSliderView();
    View* wrapper = label->superview();
    m_editTextView->setHidden(false);
    // The box starts over the line, unturned, then turns with it.
    const QPointF centre = label->convertPointToView(label->bounds().center(), view());
    const QSizeF size = label->bounds().size();
    m_currentLableRect = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    m_currentLableTrans = wrapper ? wrapper->viewTransform() : QTransform();
    m_editTextView->setViewTransform({});
    m_editTextView->setFrame(m_currentLableRect);
    m_editTextView->setViewTransform(m_currentLableTrans);
    m_editTextView->setText(label->text());
    m_editTextView->setFont(Font::fontWithNameSize(label->font().family(), kTitleFontSize));
    m_editTextView->setTextColor(label->textColor());
    m_editTextView->setTextAlignment(label->textAlignment());
    m_editTextView->setBackgroundColor(Qt::transparent);
    view()->bringSubviewToFront(m_editTextView);
    TextView* box = m_editTextView;
    View* bar = m_editWordTopBarBGView;
    Animation::animate(kSlideSeconds, [box, bar] {
        box->setTextColor(Qt::white);
        box->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8F));
        box->setViewTransform({});
        box->setFrame(kEditTextOpenFrame);
        bar->setAlpha(1);
    });
    view()->bringSubviewToFront(m_editWordTopBarBGView);
    view()->bringSubviewToFront(m_editKeyBoardBGView);
    m_editTextView->becomeFirstResponder();
    hidesTopBar();
    selectTab(nullptr);
    raisePanelStrip(false, true);
}

void FacWordViewController::textViewDidBeginEditing(TextView* textView) {
    Q_UNUSED(textView);
    View* keyboardBar = m_editKeyBoardBGView;
    const QPointer<FacWordViewController> self(this);
    Animation::animate(
        kSlideSeconds,
        [keyboardBar] {
            keyboardBar->setFrame(keyboardBar->frame().translated(0, -kKeyboardRise));
        },
        [self](bool) {
            if (self) {
                self->bottomView()->setHidden(true);
                self->m_editKeyBoardBGView->setHidden(false);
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
    if (!m_editTextView || m_editTextView->isHidden()) {
        return;
    }
    m_editTextView->resignFirstResponder();
    TextView* box = m_editTextView;
    View* keyboardBar = m_editKeyBoardBGView;
    View* bar = m_editWordTopBarBGView;
    const QRectF rect = m_currentLableRect;
    const QTransform turn = m_currentLableTrans;
    const QPointer<FacWordViewController> self(this);
    Animation::animate(
        kSlideSeconds,
        [box, keyboardBar, bar, rect, turn] {
            box->setViewTransform({});
            box->setFrame(rect);
            box->setViewTransform(turn);
            keyboardBar->setFrame(keyboardBar->frame().translated(0, kKeyboardRise));
            bar->setAlpha(0);
        },
        [self, close](bool) {
            if (!self) {
                return;
            }
            self->m_editTextView->setHidden(true);
            self->m_editTextView->setViewTransform({});
            self->selectTab(nullptr);
            self->bottomView()->setHidden(false);
            self->m_editKeyBoardBGView->setHidden(true);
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
    m_tapView->resetCurrentSelectedWithStr(m_editTextView->text());
}

void FacWordViewController::dismissKeyBoardCanelAnimStoped() {
    m_tapView->resetCurrentSelectedWithStr(std::nullopt);
    if (m_addNew) {
        m_tapView->removeSelected();
        markChanged(m_tapView->getTotalElementsCount() > 0);
    }
}

// --- Tabs and panels ----------------------------------------------------------------------------

void FacWordViewController::selectTab(Button* tab) {
    for (Button* each : {m_zoomButton.data(), m_colorsButton.data(), m_fontsButton.data(),
                         m_stylesButton.data()}) {
        each->setSelected(each == tab);
    }
}

void FacWordViewController::raisePanelStrip(bool raised, bool animated) {
    View* strip = m_bottomScrollView;
    View* bottom = bottomView();
    if (!strip || !bottom) {
        return;
    }
    const QRectF frame = strip->frame();
    const qreal y = raised ? bottom->frame().y() - frame.height() : bottom->frame().y();
    const QRectF target(QPointF(frame.x(), y), frame.size());
    if (animated) {
        Animation::animate(kSlideSeconds, [strip, target] { strip->setFrame(target); });
    } else {
        strip->setFrame(target);
    }
}

void FacWordViewController::changeStyleView(int panel) {
    View* content = m_contentView;
    const QRectF target(-kPanelWidth * panel, 0, 3 * kPanelWidth, kPanelStripSize.height());
    Animation::animate(kSlideSeconds, [content, target] { content->setFrame(target); });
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
    if (sender == nullptr || sender != m_zoomButton) {
        return;
    }
    selectTab(m_zoomButton);
    raisePanelStrip(false, true);
    m_tapView->switchOperationType(0);
    m_tapView->clearSelected();
}

void FacWordViewController::colorSelectedAction(Button* button) {
    m_curTextColor = brushColor(button->tag() - kColorTagBase);
    m_tapView->setFacTextColor(m_curTextColor);
    markPanelButton(m_currentSelectedColorButton, button);
}

void FacWordViewController::fontSelectedAction(Button* button) {
    const int index = button->tag();
    if (index < 0 || index >= m_fontFamilies.size()) {
        return;
    }
    m_curTextFontName = m_fontFamilies[index];
    m_tapView->setFacTextFont(m_curTextFontName);
    markPanelButton(m_currentSelectedFontButton, button);
}

void FacWordViewController::styleSelectedAction(Button* button) {
    m_curTextAlignment = button->tag();
    m_tapView->setFacTextAlignment(m_curTextAlignment);
    markPanelButton(m_currentSelectedStyleButton, button);
}

void FacWordViewController::resetCurrentImgViewWithAdFrame() {
    raisePanelStrip(
        m_colorsButton->isSelected() || m_fontsButton->isSelected() || m_stylesButton->isSelected(),
        false);
    m_tapView->setBottomView(bottomView());
}

// --- Apply, compare, reset ----------------------------------------------------------------------

ZoomRotateEditView* FacWordViewController::untouchedHint() const {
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
    image()->setModifyImage(flattened(photo->image().size()));
}

QImage FacWordViewController::getImageToCompare() {
    FacImageView* photo = currentImageView();
    if (!m_tapView || !photo) {
        return FactorySubViewController::getImageToCompare();
    }
    const QSizeF fitted = ProjectUtil::viewFrameWithImageSizeMaxHeightMaxWidth(
                              QSizeF(photo->image().size()), 380, 320)
                              .size();
    return flattened(fitted.toSize());
}

void FacWordViewController::resetCurrentImageView() {
    FactorySubViewController::resetCurrentImageView();
    m_tapView->clearAllElements();
}
