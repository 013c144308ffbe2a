#include "shell/widgets/PubPresentModalMng.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// The platform's default animation timing.
constexpr double kAnimationSeconds = 0.2;

// The height a cover-vertical sheet travels: the main screen's application frame.
qreal applicationFrameHeight() {
    if (Window* window = Window::keyWindow()) {
        return window->applicationFrame().height();
    }
    return Window::kScreenHeight - Window::kStatusBarHeight;
}

}  // namespace

PubPresentModalMng& PubPresentModalMng::sharedPubPresentModalMng() {
    // Function-local statics are made once, under the compiler's lock.
    static PubPresentModalMng presenter;
    return presenter;
}

void PubPresentModalMng::persentControllerOnControllerWithAnimation(ViewController* controller,
                                                                    ViewController* onController,
                                                                    int animationType) {
    if (!controller || !onController) {
        return;
    }
    const bool sameSheet = controller == m_curController;
    const bool owns = sameSheet ? m_ownsCurController : controller->parent() == nullptr;
    detachCurController(sameSheet);

    m_curController = controller;
    m_ownsCurController = owns;
    ++m_generation;
    View* sheetView = controller->view();
    // The sheet is the screen in front: keys go to it, never to the screen it covers, where no
    // input edits any more.
    Keyboard::endEditing(onController->view(), true);
    sheetView->setKeyLayer(true);
    onController->view()->addSubview(sheetView);

    if (animationType == PubPresentModalMngAnimType_CoverVertical) {
        const QRectF frame = sheetView->frame();
        sheetView->setFrame(frame.translated(0, applicationFrameHeight()));
        Animation::animate(kAnimationSeconds, [sheetView, frame] { sheetView->setFrame(frame); });
    } else if (animationType == PubPresentModalMngAnimType_CrossDissolve) {
        sheetView->setAlpha(0);
        Animation::animate(kAnimationSeconds, [sheetView] { sheetView->setAlpha(1); });
    }
}

void PubPresentModalMng::dismissControler(int animationType) {
    if (!m_curController) {
        return;
    }
    View* sheetView = m_curController->view();
    std::function<void()> exit;
    if (animationType == PubPresentModalMngAnimType_CoverVertical) {
        const qreal height = applicationFrameHeight();
        exit = [sheetView, height] {
            sheetView->setFrame(sheetView->frame().translated(0, height));
        };
    } else if (animationType == PubPresentModalMngAnimType_CrossDissolve) {
        exit = [sheetView] { sheetView->setAlpha(0); };
    } else {
        removeCurController();
        return;
    }
    // A sheet presented (or this one shown again) while the exit runs must stay: only the
    // presentation that was animated out is removed.
    const quint64 generation = m_generation;
    Animation::animate(kAnimationSeconds, exit, [this, generation](bool) {
        if (generation == m_generation) {
            removeCurController();
        }
    });
}

void PubPresentModalMng::removeCurController() {
    detachCurController(false);
}

void PubPresentModalMng::detachCurController(bool keepAlive) {
    QPointer<ViewController> sheet = m_curController;
    const bool owned = m_ownsCurController;
    m_curController = nullptr;
    m_ownsCurController = false;
    ++m_generation;
    if (!sheet) {
        return;
    }
    if (sheet->isViewLoaded()) {
        sheet->view()->removeFromSuperview();
        sheet->view()->setKeyLayer(false);
    }
    if (owned && !keepAlive) {
        sheet->deleteLater();
    }
}
