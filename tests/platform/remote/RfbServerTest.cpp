/*
 * Runs RfbServer against live widgets and a hand-written viewer over loopback TCP. Viewer
 * connects, does the handshake, sends raw client messages built by the helpers below and decodes
 * Raw framebuffer updates into its own image, which the tests then read pixel by pixel. Each test
 * builds a widget or window, starts a server on a free port through serve, and checks what reaches
 * the viewer or the widget: sizes and pixel formats, full and incremental updates, pointer and key
 * input, the clipboard limit, malformed input, handshake deadlines and the viewer cap. Every wait
 * is bounded by kNeverMs, so a stuck server fails a test instead of hanging it.
 */
#include "platform/remote/RfbServer.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtEndian>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/NestedWait.h"
#include "platform/remote/RfbClientMessageParser.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "support/AlertHelpers.h"
#include "support/LogCapture.h"
#include "support/PlatformTest.h"
#include "support/RfbHelpers.h"
#include "support/UiHelpers.h"

namespace {

using platform::RfbServer;
using platform::rfb::PixelFormat;
using testsupport::u16;
using testsupport::u32;

// An upper bound on every wait, far longer than any wait takes when the server works.
constexpr int kNeverMs = 20000;
const QColor kBackground(200, 30, 40);
const QColor kPanel(20, 60, 220);
// The panel covers (32, 16) to (47, 31), inside the 32-pixel tile whose corner is (32, 0).
const QRect kPanelRect(32, 16, 16, 16);

// SetPixelFormat: type 0 and three padding bytes, the format fields in wire order, then three more
// padding bytes.
QByteArray setPixelFormat(const PixelFormat& f) {
    return QByteArray(4, '\0') + char(f.bitsPerPixel) + char(f.depth) + char(f.bigEndian) +
           char(f.trueColour) + u16(f.redMax) + u16(f.greenMax) + u16(f.blueMax) +
           char(f.redShift) + char(f.greenShift) + char(f.blueShift) + QByteArray(3, '\0');
}

// FramebufferUpdateRequest, type 3.
QByteArray updateRequest(bool incremental, const QRect& area) {
    return QByteArray(1, '\3') + char(incremental) + u16(area.x()) + u16(area.y()) +
           u16(area.width()) + u16(area.height());
}

// PointerEvent, type 5; the tests use mask 1 for the left button, 4 for the right, and 8 and 16
// for the wheel up and down.
QByteArray pointer(quint8 mask, int x, int y) {
    return QByteArray(1, '\5') + char(mask) + u16(x) + u16(y);
}

// A press and a release at the same point.
QByteArray click(const QPoint& at) {
    return pointer(1, at.x(), at.y()) + pointer(0, at.x(), at.y());
}

// Where the centre of a view lies on the screen a viewer sees (the window widget).
QPoint centreOnScreen(platform::View* view) {
    // Takes the view's centre through convertPointToView with no target view, scales it by the
    // window's scale and maps it from the viewport into the window widget, whose pixels are the
    // viewer's framebuffer.
    platform::Window* window = view->window();
    const QPointF inWindow = view->convertPointToView(view->bounds().center(), nullptr);
    return window->viewport()->mapTo(window, (inWindow * window->scale()).toPoint());
}

// KeyEvent, type 4: the down flag, two padding bytes, then the keysym.
QByteArray key(bool down, quint32 keysym) {
    return QByteArray(1, '\4') + char(down) + QByteArray(2, '\0') + u32(keysym);
}

QByteArray keyStroke(quint32 keysym) {
    return key(true, keysym) + key(false, keysym);
}

// A viewer as a test needs one: it speaks the protocol by hand and decodes what it receives.
class Viewer {
public:
    explicit Viewer(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }

    void send(const QByteArray& bytes) { m_socket.write(bytes); }

    QByteArray read(qsizetype count) {
        // On timeout a zero-filled block of the asked size is returned, so callers keep decoding
        // and the test fails on the values instead of crashing.
        if (!QTest::qWaitFor([&] { return m_socket.bytesAvailable() >= count; }, kNeverMs)) {
            ADD_FAILURE() << "waited in vain for " << count << " bytes";
            return QByteArray(count, '\0');
        }
        return m_socket.read(count);
    }
    // Protocol integers are big-endian.
    quint16 readU16() { return qFromBigEndian<quint16>(read(2).constData()); }
    quint32 readU32() { return qFromBigEndian<quint32>(read(4).constData()); }

    qint64 bytesAvailable() const { return m_socket.bytesAvailable(); }

    bool waitClosed() {
        return QTest::qWaitFor(
            [&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, kNeverMs);
    }

    // Runs the handshake of `version` and returns the size the server announced.
    QSize handshake(const QByteArray& version = "RFB 003.008\n") {
        // The server offers 3.8 first; the viewer then answers with `version`.
        EXPECT_EQ(read(12), "RFB 003.008\n");
        send(version);
        // 3.3 has no choice: the server names the one security type as a 32-bit number. From 3.7
        // on the server lists the types and the viewer picks one, and only 3.8 then sends a
        // security result.
        if (version == "RFB 003.003\n") {
            EXPECT_EQ(readU32(), 1u) << "3.3: the server names the security type";
        } else {
            EXPECT_EQ(read(2), QByteArray("\x01\x01", 2)) << "one type offered: None";
            send("\x01");
            if (version != "RFB 003.007\n") {
                EXPECT_EQ(readU32(), 0u) << "security result: OK";
            }
        }
        send("\x01");  // shared
        // Width is read in its own statement because the order in which two readU16 calls run as
        // constructor arguments is unspecified.
        const int width = readU16();
        const QSize size(width, readU16());
        // ServerInit goes on with the 16-byte pixel format and a length-prefixed UTF-8 name.
        m_serverFormat = read(16);
        m_name = QString::fromUtf8(read(readU32()));
        // The decoded screen starts black and is painted only where updates land, so pixels
        // outside an update keep their last value.
        m_screen = QImage(size, QImage::Format_RGB32);
        m_screen.fill(Qt::black);
        return size;
    }
    QByteArray serverFormat() const { return m_serverFormat; }
    QString name() const { return m_name; }

    // Reads one update into the screen and returns its rectangles.
    QList<QRect> readUpdate(const PixelFormat& format = PixelFormat::native()) {
        // Message type 0, then one padding byte skipped by read(1), then the rectangle count.
        EXPECT_EQ(read(1), QByteArray(1, '\0')) << "FramebufferUpdate";
        read(1);
        QList<QRect> rects;
        for (int count = readU16(); count > 0; --count) {
            const int x = readU16();
            const int y = readU16();
            const int width = readU16();
            const QRect rect(x, y, width, readU16());
            EXPECT_EQ(readU32(), 0u) << "Raw";
            // setPixel would miss outside the screen, so decoding stops at such a rectangle and
            // leaves the rest of the stream unread.
            if (!m_screen.rect().contains(rect)) {
                ADD_FAILURE() << "rectangle outside the screen: " << x << "," << y << " " << width
                              << "x" << rect.height();
                return rects;
            }
            // Four bytes per pixel: the viewer only decodes 32-bit formats.
            const QByteArray pixels = read(qsizetype(rect.width()) * rect.height() * 4);
            for (int i = 0; i < rect.width() * rect.height(); ++i) {
                const char* at = pixels.constData() + 4 * i;
                const quint32 value =
                    format.bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
                auto channel = [value](quint16 max, quint8 shift) {
                    // Scales a channel from 0..max to 0..255 with rounding: with max 31 a value of
                    // 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
                    return int((((value >> shift) & max) * 255 + max / 2) / max);
                };
                // Pixel i fills row i / width and column i % width of the rectangle.
                m_screen.setPixel(rect.x() + i % rect.width(), rect.y() + i / rect.width(),
                                  qRgb(channel(format.redMax, format.redShift),
                                       channel(format.greenMax, format.greenShift),
                                       channel(format.blueMax, format.blueShift)));
            }
            rects.append(rect);
        }
        return rects;
    }
    QColor pixel(int x, int y) const { return m_screen.pixelColor(x, y); }

private:
    QTcpSocket m_socket;
    QByteArray m_serverFormat;
    QString m_name;
    QImage m_screen;
};

// Keeps the answer to a question and ends the wait the question runs in.
class QuestionListener : public QObject, public platform::AlertViewDelegate {
public:
    explicit QuestionListener(platform::NestedWait* wait) : m_wait(wait) {}
    void alertViewClickedButtonAtIndex(platform::AlertView*, int buttonIndex) override {
        // The answer is stored before the wait finishes, so it is already set when the wait
        // returns.
        answer = buttonIndex;
        m_wait->finish();
    }
    std::optional<int> answer;

private:
    platform::NestedWait* m_wait;
};

// Records the mouse and wheel events that reach it, as "type x,y buttons".
template <typename Base>
class PointerRecorder : public Base {
public:
    // Entries in arrival order; the tests compare the list joined.
    QStringList events;

protected:
    void mousePressEvent(QMouseEvent* e) override { record("press", e); }
    void mouseMoveEvent(QMouseEvent* e) override { record("move", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { record("release", e); }
    void wheelEvent(QWheelEvent* e) override {
        // Only the vertical angle is kept; the pointer test expects 120 for one step up and -120
        // for one step down.
        events << QStringLiteral("wheel %1,%2 %3")
                      .arg(e->position().x())
                      .arg(e->position().y())
                      .arg(e->angleDelta().y());
    }

private:
    void record(const char* type, QMouseEvent* e) {
        events << QStringLiteral("%1 %2,%3 %4")
                      .arg(QLatin1String(type))
                      .arg(e->position().x())
                      .arg(e->position().y())
                      .arg(int(e->buttons()));
    }
};

class RfbServerTest : public testsupport::UiTest {
protected:
    // A 64 x 48 widget in one colour with a panel of another.
    std::unique_ptr<QWidget> paintedWidget() {
        auto widget = std::make_unique<QWidget>();
        widget->setWindowTitle(QStringLiteral("Screen under test"));
        widget->setFixedSize(64, 48);
        // The widget fills its background from the palette's Window colour, so its pixels are
        // exactly kBackground.
        paint(widget.get(), kBackground);
        auto* panel = new QWidget(widget.get());
        // Named so a test can find the panel and repaint it.
        panel->setObjectName(QStringLiteral("panel"));
        panel->setGeometry(kPanelRect);
        paint(panel, kPanel);
        widget->show();
        return widget;
    }
    static void paint(QWidget* widget, const QColor& color) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    static quint16 serve(RfbServer& server) {
        // Port 0 lets the system pick a free port; serverPort reports the one chosen.
        EXPECT_TRUE(server.listen(0));
        return server.serverPort();
    }
};

TEST_F(RfbServerTest, EveryProtocolVersionEndsInTheWidgetsSizeAndPixelFormat) {
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    const quint16 port = serve(server);
    // 3.889 is what some viewers send; it behaves as 3.8.
    for (const char* version :
         {"RFB 003.008\n", "RFB 003.007\n", "RFB 003.003\n", "RFB 003.889\n"}) {
        SCOPED_TRACE(version);
        Viewer viewer(port);
        EXPECT_EQ(viewer.handshake(version), QSize(64, 48));
        // The same 16 bytes for every version: the announced pixel format does not depend on the
        // handshake.
        EXPECT_EQ(
            viewer.serverFormat(),
            QByteArray("\x20\x18\x00\x01\x00\xff\x00\xff\x00\xff\x10\x08\x00\x00\x00\x00", 16));
        // The desktop name is the widget's window title.
        EXPECT_EQ(viewer.name(), QStringLiteral("Screen under test"));
    }
}

TEST_F(RfbServerTest, ListensOnLoopbackOnlyAndReportsATakenPort) {
    QWidget widget;
    RfbServer server(&widget);
    ASSERT_TRUE(server.listen(0));
    EXPECT_NE(server.serverPort(), 0);
    EXPECT_EQ(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));

    LogCapture capture;
    RfbServer second(&widget);
    // Listening on a port already served fails, and the log names that port.
    EXPECT_FALSE(second.listen(server.serverPort()));
    EXPECT_TRUE(capture.contains(QString::number(server.serverPort())));
}

TEST_F(RfbServerTest, AFullUpdateHasTheWidgetsPixelsInTheViewersFormat) {
    // Each format puts the channels at other shifts or in another byte order; the decoded pixels
    // must match in every one.
    const PixelFormat formats[] = {
        PixelFormat::native(),
        {32, 24, true, true, 255, 255, 255, 24, 16, 8},  // R, G, B, pad in byte order
        {32, 24, false, true, 255, 255, 255, 0, 8, 16},  // R, G, B, pad, little-endian
        {32, 16, false, true, 31, 63, 31, 11, 5, 0},     // 5-6-5 channels in 32 bits
    };
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    const quint16 port = serve(server);
    for (const PixelFormat& format : formats) {
        SCOPED_TRACE(testing::Message()
                     << "shifts " << int(format.redShift) << "/" << int(format.greenShift)
                     << " big-endian " << format.bigEndian);
        Viewer viewer(port);
        viewer.handshake();
        // Clipboard text, split across writes, is skipped without upsetting what follows.
        viewer.send(QByteArray("\x06\0\0\0", 4) + u32(10) + "clip");
        viewer.send(QByteArray("board!") + setPixelFormat(format));
        viewer.send(updateRequest(false, QRect(0, 0, 64, 48)));
        EXPECT_EQ(viewer.readUpdate(format), QList<QRect>{QRect(0, 0, 64, 48)});
        // A 5- or 6-bit channel steps by about 8 or 4 on the 0..255 scale, so the round trip may
        // miss by a few; full 8-bit channels must match exactly.
        const int tolerance = format.redMax == 255 ? 0 : 5;
        // Corners and points outside the panel show the background; red and blue tell it from the
        // panel.
        for (const QPoint at : {QPoint(0, 0), QPoint(63, 47), QPoint(31, 16), QPoint(48, 31)}) {
            EXPECT_LE(std::abs(viewer.pixel(at.x(), at.y()).red() - kBackground.red()), tolerance);
            EXPECT_LE(std::abs(viewer.pixel(at.x(), at.y()).blue() - kBackground.blue()),
                      tolerance);
        }
        for (const QPoint at : {kPanelRect.topLeft(), kPanelRect.bottomRight()}) {
            EXPECT_LE(std::abs(viewer.pixel(at.x(), at.y()).green() - kPanel.green()), tolerance);
            EXPECT_LE(std::abs(viewer.pixel(at.x(), at.y()).blue() - kPanel.blue()), tolerance);
        }
    }
}

TEST_F(RfbServerTest, AnIncrementalUpdateSendsOnlyTheChangedTiles) {
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    Viewer viewer(serve(server));
    viewer.handshake();
    // A full update first, so the viewer's screen matches the widget before anything changes.
    viewer.send(updateRequest(false, QRect(0, 0, 64, 48)));
    viewer.readUpdate();

    // Only the panel changes colour, so only its area is changed.
    paint(widget->findChild<QWidget*>(QStringLiteral("panel")), Qt::green);
    viewer.send(updateRequest(true, QRect(0, 0, 64, 48)));
    const QList<QRect> rects = viewer.readUpdate();
    QRect covered;
    for (const QRect& rect : rects) {
        covered |= rect;
    }
    // The panel lies in one tile; only that tile is sent.
    EXPECT_EQ(covered, QRect(32, 0, 32, 32));
    // (40, 20) lies in the panel; (40, 40) lies below the changed tile and keeps the background
    // from the first update.
    EXPECT_EQ(viewer.pixel(40, 20), QColor(Qt::green));
    EXPECT_EQ(viewer.pixel(40, 40), kBackground);
}

TEST_F(RfbServerTest, AChangeInTheWindowsSceneReachesAWaitingViewer) {
    platform::Window* shown = window();
    RfbServer server(shown);
    Viewer viewer(serve(server));
    // The served widget here is the whole test window, so the announced size is the window's.
    EXPECT_EQ(viewer.handshake(), shown->size());
    viewer.send(updateRequest(false, QRect(QPoint(), shown->size())));
    viewer.readUpdate();
    // The point checked below is black before the change.
    EXPECT_EQ(viewer.pixel(160, 300), QColor(Qt::black));

    viewer.send(updateRequest(true, QRect(QPoint(), shown->size())));  // waits for a change
    testsupport::settle();
    // The change comes while the incremental request is pending, so the server has to answer it
    // without a new request.
    shown->windowView()->setBackgroundColor(QColor(0, 128, 255));
    viewer.readUpdate();
    // The status bar's clock may have changed first: look at a few more updates.
    for (int i = 0; i < 5 && viewer.pixel(160, 300) != QColor(0, 128, 255); ++i) {
        viewer.send(updateRequest(true, QRect(QPoint(), shown->size())));
        viewer.readUpdate();
    }
    EXPECT_EQ(viewer.pixel(160, 300), QColor(0, 128, 255));
}

TEST_F(RfbServerTest, PointerEventsReachTheWidgetOrItsViewportAsMouseEvents) {
    const QStringList expected = {
        "move {from} 0",    // to (10, 20), no button
        "press {from} 1",   // left button down
        "move {to} 1",      // dragged to (15, 25)
        "release {to} 0",   // left button up; then the right button, which is ignored
        "wheel {to} 120",   // button 4: scroll up
        "wheel {to} -120",  // button 5: scroll down
    };
    // Masks 4, 8 and 16 are each followed by 0, which releases them; mask 4 (the right button)
    // gives no event, and 8 and 16 each give one wheel step.
    const QByteArray input = pointer(0, 10, 20) + pointer(1, 10, 20) + pointer(1, 15, 25) +
                             pointer(0, 15, 25) + pointer(4, 15, 25) + pointer(0, 15, 25) +
                             pointer(8, 15, 25) + pointer(0, 15, 25) + pointer(16, 15, 25) +
                             pointer(0, 15, 25);

    PointerRecorder<QWidget> plain;
    PointerRecorder<QAbstractScrollArea> scrolling;  // its viewport sits inside a 4-pixel frame
    scrolling.setFrameStyle(QFrame::Box | QFrame::Plain);
    scrolling.setLineWidth(4);
    // Tracking on the viewport as well, so moves with no button down reach it.
    scrolling.viewport()->setMouseTracking(true);
    struct Case {
        QWidget* widget;
        QStringList* events;
        int inset;
    } cases[] = {{&plain, &plain.events, 0}, {&scrolling, &scrolling.events, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inset);
        c.widget->setMouseTracking(true);
        c.widget->resize(64, 48);
        c.widget->show();
        RfbServer server(c.widget);
        Viewer viewer(serve(server));
        viewer.handshake();
        viewer.send(input);
        // Waits for the six events, then settles before comparing, so any event beyond them would
        // show up in the comparison.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.events->size() >= expected.size(); }, kNeverMs));
        testsupport::settle();
        // Expected positions are the viewer's points less the inset: (10, 20) becomes (6, 16) for
        // the scroll area.
        const QString from = QStringLiteral("%1,%2").arg(10 - c.inset).arg(20 - c.inset);
        const QString to = QStringLiteral("%1,%2").arg(15 - c.inset).arg(25 - c.inset);
        const QString wanted = expected.join(QStringLiteral(" | "))
                                   .replace(QStringLiteral("{from}"), from)
                                   .replace(QStringLiteral("{to}"), to);
        EXPECT_EQ(c.events->join(QStringLiteral(" | ")).toStdString(), wanted.toStdString());
    }
}

TEST_F(RfbServerTest, KeysTypeIntoTheFocusedWidgetWithModifiers) {
    QWidget widget;
    auto* layout = new QVBoxLayout(&widget);
    auto* field = new QLineEdit(&widget);
    layout->addWidget(field);
    widget.show();
    // The field has focus, so the keys the server delivers reach it.
    field->setFocus();
    RfbServer server(&widget);
    Viewer viewer(serve(server));
    viewer.handshake();

    // Keysyms for the keys that are not characters; letters and é are sent as their character
    // codes.
    constexpr quint32 kShift = 0xffe1, kBackSpace = 0xff08, kLeft = 0xff51, kHome = 0xff50,
                      kDelete = 0xffff, kUnknownF1 = 0xffbe;
    // "Hex" + BackSpace + "é" gives "Heé"; Shift+Left selects the "é", "y" replaces it; Home and
    // Delete take the "H" away. F1 has no key here and is dropped.
    viewer.send(key(true, kShift) + keyStroke('H') + key(false, kShift) + keyStroke('e') +
                keyStroke('x') + keyStroke(kBackSpace) + keyStroke(0xe9) + key(true, kShift) +
                keyStroke(kLeft) + key(false, kShift) + keyStroke('y') + keyStroke(kUnknownF1) +
                keyStroke(kHome) + keyStroke(kDelete));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QStringLiteral("ey"); }, kNeverMs))
        << field->text().toStdString();
}

// Records the presses and releases of keys that reach it, as "press 16777220" or "repeat …".
class KeyRecorder : public QWidget {
public:
    QStringList events;

protected:
    void keyPressEvent(QKeyEvent* e) override { record(e->isAutoRepeat() ? "repeat" : "press", e); }
    void keyReleaseEvent(QKeyEvent* e) override {
        record(e->isAutoRepeat() ? "repeated release" : "release", e);
    }

private:
    void record(const char* what, const QKeyEvent* e) {
        events << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(e->key());
    }
};

// A viewer sends a held key as key-downs with no key-up between them. The second and later are
// the key's repeats and reach the screen marked so, as the desktop marks them, so the screens that
// answer a key once ignore them; a key-up and a new key-down are a new press.
TEST_F(RfbServerTest, AKeyDownForAKeyAlreadyDownIsARepeat) {
    const struct {
        const char* name;
        quint32 keysym;
        Qt::Key key;
    } keys[] = {
        {"Return", 0xff0d, Qt::Key_Return},
        {"keypad Enter", 0xff8d, Qt::Key_Enter},
        {"Escape", 0xff1b, Qt::Key_Escape},
        {"letter", 'a', Qt::Key_A},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        KeyRecorder widget;
        widget.setFocusPolicy(Qt::StrongFocus);
        widget.show();
        widget.setFocus();
        RfbServer server(&widget);
        Viewer viewer(serve(server));
        viewer.handshake();

        // Three key-downs in a row, a key-up, then one more down and up: press, two repeats,
        // release, press, release.
        viewer.send(key(true, k.keysym) + key(true, k.keysym) + key(true, k.keysym) +
                    key(false, k.keysym) + key(true, k.keysym) + key(false, k.keysym));
        const QString code = QString::number(k.key);
        const QStringList expected = {
            QStringLiteral("press ") + code,  QStringLiteral("repeat ") + code,
            QStringLiteral("repeat ") + code, QStringLiteral("release ") + code,
            QStringLiteral("press ") + code,  QStringLiteral("release ") + code,
        };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return widget.events.size() >= expected.size(); }, kNeverMs));
        EXPECT_EQ(widget.events.join(QStringLiteral(" | ")).toStdString(),
                  expected.join(QStringLiteral(" | ")).toStdString());
    }
}

TEST_F(RfbServerTest, MalformedInputClosesOnlyThatConnection) {
    // Version 3.8, security type 1 and a shared ClientInit, so the next byte is read as a message
    // type.
    const QByteArray handshake = "RFB 003.008\n\x01\x01";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* logged;
    } cases[] = {
        {"bad version", "HTTP/1.1 200\n", "not a protocol version"},
        {"other major version", "RFB 004.001\n", "unsupported protocol version"},
        {"unknown message type", handshake + "\x07", "unknown message type 7"},
        {"too many encodings", handshake + QByteArray("\x02\0", 2) + u16(60000), "encodings"},
        {"colour-map pixels", handshake + setPixelFormat({8, 8, false, false, 0, 0, 0, 0, 0, 0}),
         "pixel format"},
    };
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    const quint16 port = serve(server);
    // Each bad stream must close its own connection and log a line that names the problem; the
    // last case asks for a format with true colour off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write(c.bytes);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kNeverMs));
        EXPECT_TRUE(capture.contains(QString::fromLatin1(c.logged)))
            << capture.lines().join('\n').toStdString();
    }
    // The server still accepts after all these closes, so a new viewer completes its handshake.
    Viewer healthy(port);
    EXPECT_EQ(healthy.handshake(), QSize(64, 48));
}

TEST_F(RfbServerTest, AViewerPastingTooMuchTextIsLoggedAndKeepsItsSession) {
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    LogCapture capture;
    Viewer viewer(serve(server));
    ASSERT_EQ(viewer.handshake(), QSize(64, 48));

    // Over twice the clipboard limit, sent whole, then an update request that must still be
    // answered.
    const quint32 length = 2 * platform::RfbClientMessageParser::kMaxCutTextBytes + 3;
    viewer.send(QByteArray("\x06\0\0\0", 4) + u32(length) + QByteArray(length, 'p'));
    viewer.send(updateRequest(false, QRect(0, 0, 64, 48)));

    EXPECT_EQ(viewer.readUpdate(), QList<QRect>{QRect(0, 0, 64, 48)});
    EXPECT_EQ(viewer.pixel(kPanelRect.center().x(), kPanelRect.center().y()), kPanel);
    // The connection is kept: there is still one client.
    EXPECT_EQ(server.clientCount(), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("dropped clipboard text of %1 bytes").arg(length)))
        << capture.lines().join('\n').toStdString();
}

TEST_F(RfbServerTest, ARefusedSecurityTypeIsExplainedTo38Viewers) {
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    LogCapture capture;
    Viewer viewer(serve(server));
    viewer.read(12);
    viewer.send("RFB 003.008\n");
    viewer.read(2);
    // Picks security type 2 although only type 1 was offered.
    viewer.send("\x02");
    // 3.8 answers with the failed result 1, then a length-prefixed reason, then closes.
    EXPECT_EQ(viewer.readU32(), 1u) << "failed";
    EXPECT_FALSE(viewer.read(viewer.readU32()).isEmpty()) << "with a reason";
    EXPECT_TRUE(viewer.waitClosed());
    EXPECT_TRUE(capture.contains(QStringLiteral("security type 2")));
}

TEST_F(RfbServerTest, ATakenPortIsPassedOverWithoutAnError) {
    QWidget widget;
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    LogCapture capture;
    RfbServer server(&widget);
    // Starting at a taken port, the server tries the ports after it, within a range of ten, takes
    // the first free one and logs no error.
    ASSERT_TRUE(server.listenOnFirstFreePort(taken.serverPort(), 10));
    EXPECT_GT(server.serverPort(), taken.serverPort());
    EXPECT_LT(server.serverPort(), taken.serverPort() + 10);
    EXPECT_FALSE(capture.contains(QStringLiteral("Error")))
        << capture.lines().join('\n').toStdString();

    // Only when no port can be served is that an error.
    RfbServer none(&widget);
    // A range of one holds only the taken port, so listening fails and the error names that port.
    EXPECT_FALSE(none.listenOnFirstFreePort(taken.serverPort(), 1));
    EXPECT_TRUE(capture.contains(QStringLiteral("Error")));
    EXPECT_TRUE(capture.contains(QString::number(taken.serverPort())));
}

TEST_F(RfbServerTest, AViewerAnswersAQuestionThatWaitsInANestedLoop) {
    platform::Window* shown = window();
    auto* button =
        new platform::Button(platform::ButtonType::RoundedRect, QRectF(100, 200, 120, 44));
    shown->windowView()->addSubview(button);
    std::optional<bool> answeredInTime;
    std::optional<int> answer;
    // The handler opens a question and waits for its answer in a nested event loop, so while it
    // waits, the test's other events run only through that loop.
    button->addTarget(
        nullptr,
        [&] {
            platform::NestedWait wait;
            QuestionListener listener(&wait);
            auto* alert =
                new platform::AlertView(QStringLiteral("Keep the photo?"), QString(), &listener,
                                        QStringLiteral("No"), {QStringLiteral("Yes")});
            alert->show();
            // Gives up in the end, so a viewer that froze fails the test instead of hanging it.
            answeredInTime = wait.wait(kNeverMs);
            answer = listener.answer;
        },
        platform::ControlEvent::TouchUpInside);
    RfbServer server(shown);
    Viewer viewer(serve(server));
    viewer.handshake();

    // The viewer answers once the question shows, from the loop the question waits in.
    QTimer answerer;
    // Polls every 10 ms; the timer fires from inside the nested loop, so the viewer's answer is
    // sent and handled while the handler is still waiting.
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (platform::AlertView* alert = testsupport::visibleAlert()) {
            answerer.stop();
            // Button index 1 is "Yes", so the expected answer is 1.
            viewer.send(click(centreOnScreen(testsupport::alertButtonAtIndex(alert, 1))));
        }
    });
    answerer.start();
    viewer.send(click(centreOnScreen(button)));
    // Twice kNeverMs, longer than the inner wait, so a question that times out still reports false
    // here instead of failing this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answeredInTime.has_value(); }, 2 * kNeverMs));
    EXPECT_TRUE(*answeredInTime);
    EXPECT_EQ(answer, 1);
}

TEST_F(RfbServerTest, AViewerThatDoesNotFinishTheHandshakeInTimeIsClosed) {
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    const quint16 port = serve(server);
    // The first viewer is let in under the usual deadline, so that a busy machine cannot make it
    // late; the short one is for the viewers after it.
    Viewer done(port);
    done.handshake();
    // A short deadline for the viewers that connect after this one.
    server.setHandshakeTimeout(300);
    LogCapture capture;
    Viewer silent(port);
    Viewer halfway(port);  // stops after choosing the security type
    halfway.read(12);
    halfway.send("RFB 003.008\n");
    halfway.read(2);
    halfway.send("\x01");
    // Both the silent viewer and the one stopped midway are closed, and the log says why.
    EXPECT_TRUE(silent.waitClosed());
    EXPECT_TRUE(halfway.waitClosed());
    EXPECT_TRUE(capture.contains(QStringLiteral("no handshake")));
    // The viewer that finished its handshake is served on, past the others' deadline.
    done.send(updateRequest(false, QRect(0, 0, 64, 48)));
    EXPECT_EQ(done.readUpdate(), QList<QRect>{QRect(0, 0, 64, 48)});
}

TEST_F(RfbServerTest, ViewersBeyondTheCapAreClosedAtOnce) {
    auto widget = paintedWidget();
    RfbServer server(widget.get());
    const quint16 port = serve(server);
    std::vector<std::unique_ptr<Viewer>> viewers;
    // Connecting alone fills the cap; only the first viewer finishes its handshake.
    for (int i = 0; i < RfbServer::kMaxViewers; ++i) {
        viewers.push_back(std::make_unique<Viewer>(port));
    }
    viewers.front()->handshake();  // handshake done or not, each takes a place
    LogCapture capture;
    Viewer extra(port);
    EXPECT_TRUE(extra.waitClosed());
    EXPECT_EQ(extra.bytesAvailable(), 0) << "not even the protocol version";
    EXPECT_TRUE(capture.contains(QStringLiteral("refused")));

    // One leaves: its place is free again.
    viewers.pop_back();
    // Destroying a Viewer closes its socket, and the server's count drops once it sees the close.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server.clientCount() < RfbServer::kMaxViewers; }, kNeverMs));
    Viewer next(port);
    EXPECT_EQ(next.handshake(), QSize(64, 48));
}

}  // namespace
