// DLPubLoadingView: the download dialog's own loading window. While shown it lies over the whole
// application frame of the key window (the platform has one window, so it is a view on top of the
// window's view) and takes every touch; it shows a message beside a white spinner in a dark
// rounded box. Dismissing only hides it. The module keeps one, in RpkDownloadSetting.
// Without a key window nothing is shown (logged). Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/widgets/RoundedRectView.h"

class DLPubLoadingView : public platform::View {
    Q_OBJECT
public:
    explicit DLPubLoadingView(const QRectF& frame = {}, QObject* parent = nullptr);

    void showMessageWithIndicator(const QString& message);
    void dismissLoadingViewWithMessage();

    // The parts, each made on first use (null before).
    platform::Label* loadingLabel() const { return m_loadingLabel; }
    RoundedRectView* roundRectView() const { return m_roundRectView; }
    platform::ActivityIndicatorView* actView() const { return m_actView; }

private:
    QPointer<platform::Label> m_loadingLabel;
    QPointer<RoundedRectView> m_roundRectView;
    QPointer<platform::ActivityIndicatorView> m_actView;
    QPointer<platform::Window> m_host;
};
