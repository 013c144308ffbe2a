// Window: the phone's screen on a desktop, 320 x 480 points drawn at a chosen scale (2 by
// default), with the 20-point status bar on top.
//
// It is a QGraphicsView whose scene holds the window's own view (`windowView`, 320 x 480 in
// window coordinates). Mouse and touch events of the desktop become touches (TouchDispatcher);
// the wheel and a touchpad's gestures drag, pinch and turn (DesktopGestures); key presses go to
// the screen in front (KeyRouter). The root view controller's view fills the application frame
// (the screen below the status bar, or the whole screen while the bar is hidden).
//
// Not reproduced: several windows with levels (overlays are views on top of `windowView`), screen
// rotation, the real status bar's contents (it shows a clock and a battery only).
#pragma once

#include <QGraphicsView>
#include <QPointer>

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace platform {

class View;
class TouchDispatcher;
class DesktopGestures;
class StatusBarView;

class Window : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal kScreenWidth = 320;
    static constexpr qreal kScreenHeight = 480;
    static constexpr qreal kStatusBarHeight = 20;

    explicit Window(qreal scale = 2.0, QWidget* parent = nullptr);
    ~Window() override;

    // The window made key last (the one screens present over), or nullptr.
    static Window* keyWindow();
    void makeKeyAndVisible();
    // Makes the window's frame buffer now, before it shows, and answers the job that makes its
    // memory pages, to be run on another thread: every page first touched costs a fault, which
    // is slow on some machines, and the first frame then draws into pages made already. The
    // window runs the job itself (or waits for it) before it shows; it drops the job (or waits
    // for it) before it changes size or goes.
    [[nodiscard]] std::function<void()> prepareFirstFrame();
    // Makes this the key window without showing it (tests, offscreen).
    void makeKey();
    bool hasDrawnFirstFrame() const { return m_firstFrameDrawn; }

    View* windowView() const { return m_windowView; }
    ViewController* rootViewController() const { return m_rootViewController.data(); }
    void setRootViewController(ViewController* controller);

    QRectF screenBounds() const { return QRectF(0, 0, kScreenWidth, kScreenHeight); }
    QRectF applicationFrame() const;
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden);
    StatusBarView* statusBarView() const { return m_statusBar; }

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    TouchDispatcher* touchDispatcher() const { return m_touches; }
    // Converts between widget pixels (the viewport) and window points.
    QPointF windowPointFromViewport(const QPointF& viewportPoint) const;
    QPoint viewportPointFromWindow(const QPointF& windowPoint) const;

    static Window* windowOfRootView(const View* view);

signals:
    // Ctrl+Shift+Z or the window menu's "Shake", the desktop's stand-in for shaking the phone.
    void shakeMotion();
    // The status bar was shown or hidden.
    void applicationFrameChanged(const QRectF& frame);
    // The window's first frame has been drawn; once per window.
    void firstFrameDrawn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Key presses go through KeyRouter: only the screen in front hears them.
    bool event(QEvent* event) override;
    // The desktop's stand-ins for what the phone itself reports: a shake and low memory.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The shake and memory-warning keys; true when the key was one of them.
    bool deviceKeyPressed(const QKeyEvent& event);
    void layoutRootView();
    void touchpadGesture(QEvent* event);
    void makeFramePages();
    void dropFramePages();

    struct FramePages;
    std::shared_ptr<FramePages> m_framePages;  // from prepareFirstFrame until made

    QGraphicsScene* m_scene = nullptr;
    View* m_windowView = nullptr;
    StatusBarView* m_statusBar = nullptr;
    TouchDispatcher* m_touches = nullptr;
    DesktopGestures* m_gestures = nullptr;
    QPointer<ViewController> m_rootViewController;
    bool m_statusBarHidden = false;
    bool m_firstFrameDrawn = false;
    qreal m_scale = 2.0;
};

}  // namespace platform
