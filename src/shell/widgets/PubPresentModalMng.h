// Shows one sheet (the photo source, export or share sheet) over the current screen as a view of
// the same window, so the screen below stays visible around it and the sheet can run its own
// entry and exit animations. At most one sheet is shown at a time; presenting another drops the
// former one at once.
//
// The sheet controller is kept alive while it is shown: one without a QObject parent is adopted
// and deleted (deleteLater) when it is removed; one with a parent stays with its owner. A sheet
// deleted by its owner while shown is simply forgotten. While shown, the sheet's view is a key
// layer: no key reaches the screen beneath it.
// Main thread only.
#pragma once

#include <QPointer>

#include "platform/ui/ViewController.h"

// Animation types of presenting and dismissing; any other value behaves as none.
enum PubPresentModalMngAnimType : int {
    PubPresentModalMngAnimType_None = 0,
    // Slides up from one application-frame height below; slides back down on exit.
    PubPresentModalMngAnimType_CoverVertical = 1,
    // Fades in from transparent; fades out on exit.
    PubPresentModalMngAnimType_CrossDissolve = 2,
};

class PubPresentModalMng {
public:
    static PubPresentModalMng& sharedPubPresentModalMng();

    // The sheet shown now, or nullptr.
    platform::ViewController* curController() const { return m_curController; }

    // Shows `controller`'s view as the topmost subview of `onController`'s view, keeping the
    // frame it has, after removing the current sheet at once. Nothing happens when either is null.
    void persentControllerOnControllerWithAnimation(platform::ViewController* controller,
                                                    platform::ViewController* onController,
                                                    int animationType);
    // Removes the current sheet, at the end of the animation when there is one. Nothing happens
    // when no sheet is shown.
    void dismissControler(int animationType);
    // Removes the current sheet at once.
    void removeCurController();

    PubPresentModalMng(const PubPresentModalMng&) = delete;
    PubPresentModalMng& operator=(const PubPresentModalMng&) = delete;
    PubPresentModalMng(PubPresentModalMng&&) = delete;
    PubPresentModalMng& operator=(PubPresentModalMng&&) = delete;

private:
    PubPresentModalMng() = default;
    ~PubPresentModalMng() = default;

    // Takes the current sheet's view out of its host; deletes the sheet when it was adopted,
    // unless `keepAlive` (the same sheet is about to be shown again).
    void detachCurController(bool keepAlive);

    QPointer<platform::ViewController> m_curController;
    bool m_ownsCurController = false;
    // Counts presentations and removals, so that the end of an animated dismissal can tell
    // whether the sheet it animated is still the one shown.
    quint64 m_generation = 0;
};
