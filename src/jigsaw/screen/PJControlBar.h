// PJControlBar: a column of icon buttons beside the collage canvas.
//
// It shows nothing until both its data source and its delegate are given. Each later change of
// either, and each reload, replaces the buttons: the old ones zoom out, then the new ones are
// laid down from the top (each below the previous one, after its gap, the bar's width wide) and
// zoom in. A bar without buttons shows the new ones at once. Main thread only.
#pragma once

#include <QList>

#include "jigsaw/canvas/PJLayerAnimation.h"
#include "jigsaw/screen/PJControlBarDataSource.h"
#include "jigsaw/screen/PJControlBarDelegate.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
}

class PJControlBar : public platform::View, public PJAnimationDelegate {
    Q_OBJECT
public:
    explicit PJControlBar(const QRectF& frame = {}, QObject* parent = nullptr);

    platform::View* contentView() const { return m_contentView; }
    PJControlBarDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(PJControlBarDataSource* dataSource);
    PJControlBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PJControlBarDelegate* delegate);
    bool dataSourceIsSeted() const { return m_dataSourceIsSeted; }
    bool delegateIsSeted() const { return m_delegateIsSeted; }

    void reload();
    void layout();
    void layoutStep2();

    // The button at an index, or null.
    platform::Button* cellAtIndex(int index) const;
    int numberOfCells() const;
    void enbaleAllButtons(bool enable);
    void buttonPressed(platform::Button* button);

    void animationDidStopFinished(PJLayerAnimation* animation, bool finished) override;

private:
    QList<platform::Button*> buttons() const;

    platform::View* m_contentView = nullptr;
    platform::DelegatePointer<PJControlBarDataSource> m_dataSource;
    platform::DelegatePointer<PJControlBarDelegate> m_delegate;
    PJControlBarDataSource* m_dataSourceRaw = nullptr;  // identity, for "the same object"
    PJControlBarDelegate* m_delegateRaw = nullptr;
    bool m_dataSourceIsSeted = false;
    bool m_delegateIsSeted = false;
    bool m_replacing = false;  // old buttons are zooming out; the new ones follow once
};
