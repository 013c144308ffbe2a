// PageControl: the phone framework's row of page dots.
//
// A dot per page, the current one bright. A tap left of the centre goes one page back, right of
// it one page on, and sends ValueChanged when the page changed. With defersCurrentPageDisplay the
// dots keep showing the old page after such a tap until updateCurrentPageDisplay is called (the
// page itself already changed). Setting the page in code shows it at once and sends nothing. With
// hidesForSinglePage a control of one page (or none) draws nothing and takes no touches.
//
// Not reproduced: dot colours or images.
#pragma once

#include "platform/ui/Control.h"

namespace platform {

class PageControl : public Control {
    Q_OBJECT
public:
    explicit PageControl(const QRectF& frame = {}, QObject* parent = nullptr);

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    // Clamped to the pages there are.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    bool defersCurrentPageDisplay() const { return m_defers; }
    void setDefersCurrentPageDisplay(bool defers) { m_defers = defers; }
    void updateCurrentPageDisplay();
    // The page the dots show.
    int displayedPage() const { return m_displayedPage; }

    QSizeF sizeForNumberOfPages(int pages) const;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    View* hitTest(const QPointF& point) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void endTrackingWithTouch(const Touch& touch) override;

private:
    bool showsNothing() const;

    int m_numberOfPages = 0;
    int m_currentPage = 0;
    int m_displayedPage = 0;
    bool m_hidesForSinglePage = false;
    bool m_defers = false;
};

}  // namespace platform
