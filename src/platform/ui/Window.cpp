#include "platform/ui/Window.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QTouchEvent>
#include <QWheelEvent>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "platform/core/Application.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/DesktopGestures.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/StatusBarView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

QPointer<Window>& keyWindowSlot() {
    static QPointer<Window> window;
    return window;
}

constexpr int kTouchIdBase = 100;  // keeps screen touches apart from the pointer's ids

QEvent::Type firstFrameEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

Window::Window(qreal scale, QWidget* parent) : QGraphicsView(parent), m_scale(scale) {
    m_scene = new QGraphicsScene(screenBounds(), this);
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_scene->setBackgroundBrush(Qt::black);
    setScene(m_scene);

    m_windowView = new View(screenBounds(), this);
    m_windowView->setBackgroundColor(Qt::black);
    m_windowView->setProperty("pelmoraWindow", QVariant::fromValue(static_cast<QObject*>(this)));
    m_scene->addItem(m_windowView);

    m_statusBar = new StatusBarView(QRectF(0, 0, kScreenWidth, kStatusBarHeight), this);
    // Screens go below the bar; alerts and overlays added later lie above it.
    m_windowView->addSubview(m_statusBar);

    m_touches = new TouchDispatcher(m_windowView, this);
    m_gestures = new DesktopGestures(m_touches, this);

    // The application's status-bar flag decides whether the bar shows.
    Application& application = Application::sharedApplication();
    connect(&application, &Application::statusBarHiddenChanged, this, &Window::setStatusBarHidden);
    setStatusBarHidden(application.isStatusBarHidden());

    setWindowTitle(QStringLiteral("Pelmora"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMouseTracking(false);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    setScale(scale);
}

Window::~Window() {
    dropFramePages();  // no job may touch the buffer once it is gone
    // A window that goes takes its input's editing along unasked: at the end the input's delegate
    // may be gone already, so the input is not told (as a view that merely leaves the window is).
    if (View* editing = Keyboard::shared().firstResponder(); editing && editing->window() == this) {
        if (auto* responder = dynamic_cast<Keyboard::Responder*>(editing)) {
            Keyboard::shared().forget(responder);
        }
    }
    // Controllers' views are not owned by the window's view; take them out of the scene before it
    // goes.
    if (m_rootViewController && m_rootViewController->isViewLoaded()) {
        m_rootViewController->view()->removeFromSuperview();
    }
}

Window* Window::keyWindow() {
    return keyWindowSlot().data();
}

void Window::makeKey() {
    keyWindowSlot() = this;
}

void Window::makeKeyAndVisible() {
    makeKey();
    makeFramePages();
    show();
}

struct Window::FramePages {
    std::once_flag claimed;
    std::uintptr_t first = 0;  // the buffer's whole pages
    std::size_t length = 0;

    // Makes the pages in one call, far cheaper than a fault each; `touch` then reads each once,
    // which maps them for the process whichever thread draws. Runs once, whoever comes first;
    // a later call waits for the first to end.
    void make(bool touch) {
        std::call_once(claimed, [this, touch] {
            auto* pages = reinterpret_cast<char*>(first);
            static_cast<void>(::madvise(pages, length, MADV_POPULATE_WRITE));
            const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
            for (std::size_t offset = 0; touch && offset < length; offset += pageSize) {
                static_cast<void>(*static_cast<volatile char*>(pages + offset));
            }
        });
    }
    // Claims the job so that it never runs; waits for it when it runs.
    void drop() {
        std::call_once(claimed, [] {});
    }
};

std::function<void()> Window::prepareFirstFrame() {
    dropFramePages();
    create();  // the native window and its frame buffer, not shown yet
    QBackingStore* store = backingStore();
    if (store == nullptr) {
        return [] {};
    }
    if (store->size() != size()) {
        store->resize(size());
    }
    QPaintDevice* device = store->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return [] {};
    }
    const auto* image = static_cast<const QImage*>(device);
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t end = begin + std::uintptr_t(image->sizeInBytes());
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    if (end < first + pageSize) {
        return [] {};
    }
    m_framePages = std::make_shared<FramePages>();
    m_framePages->first = first;
    m_framePages->length = (end - first) / pageSize * pageSize;
    return [pages = m_framePages] { pages->make(true); };
}

void Window::makeFramePages() {
    if (m_framePages) {
        // Reading each page here would cost as much as the faults the first frame then saves.
        m_framePages->make(false);
        m_framePages.reset();
    }
}

void Window::dropFramePages() {
    if (m_framePages) {
        m_framePages->drop();
        m_framePages.reset();
    }
}

void Window::setScale(qreal scale) {
    dropFramePages();  // before the buffer may be made anew
    m_scale = scale > 0 ? scale : 1.0;
    setTransform(QTransform::fromScale(m_scale, m_scale));
    setFixedSize(int(std::lround(kScreenWidth * m_scale)),
                 int(std::lround(kScreenHeight * m_scale)));
    setSceneRect(screenBounds());
}

QRectF Window::applicationFrame() const {
    return m_statusBarHidden
               ? screenBounds()
               : QRectF(0, kStatusBarHeight, kScreenWidth, kScreenHeight - kStatusBarHeight);
}

void Window::setStatusBarHidden(bool hidden) {
    if (hidden == m_statusBarHidden) {
        return;
    }
    m_statusBarHidden = hidden;
    m_statusBar->setHidden(hidden);
    layoutRootView();
    emit applicationFrameChanged(applicationFrame());
}

void Window::setRootViewController(ViewController* controller) {
    if (controller == m_rootViewController) {
        return;
    }
    if (ViewController* old = m_rootViewController.data()) {
        old->beginAppearanceTransition(false, false);
        if (View* view = old->view()) {
            view->removeFromSuperview();
        }
        old->endAppearanceTransition();
    }
    m_rootViewController = controller;
    if (!controller) {
        return;
    }
    controller->beginAppearanceTransition(true, false);
    View* view = controller->view();
    view->setFrame(applicationFrame());
    m_windowView->insertSubviewBelowSubview(view, m_statusBar);
    controller->endAppearanceTransition();
}

void Window::layoutRootView() {
    if (m_rootViewController) {
        if (View* view = m_rootViewController->view()) {
            view->setFrame(applicationFrame());
        }
    }
}

Window* Window::windowOfRootView(const View* view) {
    if (!view) {
        return nullptr;
    }
    return qobject_cast<Window*>(view->property("pelmoraWindow").value<QObject*>());
}

QPointF Window::windowPointFromViewport(const QPointF& viewportPoint) const {
    return mapToScene(viewportPoint.toPoint()) +
           (viewportPoint - viewportPoint.toPoint()) / m_scale;
}

QPoint Window::viewportPointFromWindow(const QPointF& windowPoint) const {
    return mapFromScene(windowPoint);
}

void Window::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_touches->pointerPressed(windowPointFromViewport(event->position()),
                              event->modifiers().testFlag(Qt::AltModifier));
    event->accept();
}

void Window::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click, which the desktop sends instead of a press.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_touches->pointerPressedAgain(windowPointFromViewport(event->position()),
                                   event->modifiers().testFlag(Qt::AltModifier));
    event->accept();
}

void Window::mouseMoveEvent(QMouseEvent* event) {
    m_touches->pointerMoved(windowPointFromViewport(event->position()));
    event->accept();
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_touches->pointerReleased(windowPointFromViewport(event->position()));
    event->accept();
}

void Window::wheelEvent(QWheelEvent* event) {
    m_gestures->wheelTurned(windowPointFromViewport(event->position()), event->angleDelta(),
                            event->modifiers());
    event->accept();
}

void Window::touchpadGesture(QEvent* event) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    m_gestures->touchpadGesture(gesture->gestureType(),
                                windowPointFromViewport(gesture->position()), gesture->value());
    event->accept();
}

bool Window::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto* touch = static_cast<QTouchEvent*>(event);
            for (const QEventPoint& point : touch->points()) {
                const QPointF at = windowPointFromViewport(point.position());
                const int id = kTouchIdBase + point.id();
                switch (point.state()) {
                    case QEventPoint::Pressed:
                        m_touches->touchBegan(id, at);
                        break;
                    case QEventPoint::Updated:
                        m_touches->touchMoved(id, at);
                        break;
                    case QEventPoint::Released:
                        m_touches->touchEnded(id, at);
                        break;
                    default:
                        break;
                }
            }
            event->accept();
            return true;
        }
        case QEvent::TouchCancel:
            m_touches->cancelAll();
            event->accept();
            return true;
        case QEvent::NativeGesture:
            touchpadGesture(event);
            return true;
        case QEvent::Paint: {
            const bool handled = QGraphicsView::viewportEvent(event);
            KeyRouter::windowDrew(*this);
            if (!m_firstFrameDrawn) {
                m_firstFrameDrawn = true;
                // Told once the frame is on the screen (flushed after this event), ahead of the
                // events already waiting.
                QCoreApplication::postEvent(this, new QEvent(firstFrameEventType()),
                                            Qt::HighEventPriority);
            }
            return handled;
        }
        default:
            return QGraphicsView::viewportEvent(event);
    }
}

bool Window::event(QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        KeyRouter::keyReleased(*static_cast<QKeyEvent*>(event));
    }
    // Ahead of the view's own handling, which would send Tab along the scene's focus chain.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (deviceKeyPressed(*key) || KeyRouter::keyPressed(*this, *key)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == firstFrameEventType()) {
        emit firstFrameDrawn();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        touchpadGesture(event);
        return true;
    }
    return QGraphicsView::event(event);
}

bool Window::deviceKeyPressed(const QKeyEvent& event) {
    // Ctrl+Shift+Z stands in for shaking the phone, Ctrl+Shift+M for a memory warning; they are
    // the device's, whatever screen is in front.
    if (event.modifiers() != (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    if (event.key() == Qt::Key_Z) {
        emit shakeMotion();
        return true;
    }
    if (event.key() == Qt::Key_M) {
        NotificationCenter::defaultCenter().postNotificationName(
            QString::fromLatin1(ApplicationDidReceiveMemoryWarningNotification));
        return true;
    }
    return false;
}

void Window::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Shake"), this, [this] { emit shakeMotion(); });
    menu.addAction(QStringLiteral("Memory Warning"), this, [] {
        NotificationCenter::defaultCenter().postNotificationName(
            QString::fromLatin1(ApplicationDidReceiveMemoryWarningNotification));
    });
    menu.exec(event->globalPos());
    event->accept();
}

void Window::keyReleaseEvent(QKeyEvent* event) {
    m_gestures->keyReleased(event->key());
    QGraphicsView::keyReleaseEvent(event);
}

void Window::focusOutEvent(QFocusEvent* event) {
    // The modifier key's release goes elsewhere now.
    m_gestures->endPinch();
    QGraphicsView::focusOutEvent(event);
}

}  // namespace platform
