// The launch benchmark's reference: the least a Qt Widgets program does to show a phone-sized
// window and draw its first frame (offscreen), then quit. It reports "first frame" on its output
// as the application does, so both are timed the same way.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Albums"));
        if (!m_reported) {
            m_reported = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("first frame\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
    }

private:
    bool m_reported = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(320, 480);
    window.show();
    return QApplication::exec();
}
