// SimpleProgressView: the thin translucent strip over the status bar that shows a share job's
// progress: a bar that grows by one step per ended sharer and a centred text line. It lives in an
// XWindow of its own; at most one strip exists at a time, kept as the current view. Main thread
// only.
#pragma once

#include <QColor>
#include <QPointer>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "share/container/XWindow.h"

class SimpleProgressView : public platform::View {
    Q_OBJECT
public:
    static SimpleProgressView* currentProgressView();
    static void showProgressOnStatusBar();
    static void showProgressInRect(const QRectF& rect);
    static void killCurrentView();

    explicit SimpleProgressView(const QRectF& frame, QObject* parent = nullptr);

    void show();
    void hide();
    void kill();
    void addProgress(unsigned count) { setCurrentProgress(m_currentProgress + count); }
    void updateProgress();

    unsigned total() const { return m_total; }
    void setTotal(unsigned total);
    unsigned currentProgress() const { return m_currentProgress; }
    void setCurrentProgress(unsigned progress);
    int descriptionStyle() const { return m_descriptionStyle; }
    void setDescriptionStyle(int style);
    QColor finishedColor() const { return m_finishedColor; }
    void setFinishedColor(const QColor& color);
    bool needsUpdateLabel() const { return m_needsUpdateLabel; }
    void setNeedsUpdateLabel(bool needs) { m_needsUpdateLabel = needs; }
    bool minimized() const { return m_minimized; }
    QRectF absoluteFrame() const { return m_absoluteFrame; }
    platform::Label* progressLabel() const { return m_progressLabel; }
    platform::View* progressBar() const { return m_progressBar; }
    XWindow* window() const { return m_window; }

    void layoutSubviews() override;

private:
    unsigned m_total = 100;
    unsigned m_currentProgress = 0;
    QColor m_finishedColor = Qt::lightGray;
    QPointer<platform::View> m_progressBar;
    QPointer<platform::Label> m_progressLabel;
    int m_descriptionStyle = 1;
    bool m_minimized = false;
    QRectF m_absoluteFrame;
    QPointer<XWindow> m_window;
    bool m_needsUpdateLabel = false;
};
