// The calling side of the hand-over exchange: hands a picture to an editor application of the
// family (URL plus general pasteboard), opens the maker's photo-sharing application, or offers
// the store page of a missing or outdated one in an alert whose OK opens that page.
//
// Schemes: "DornvaleNew" and "HarnelNew" (the free and the paid editor, which answer hand-overs;
// the paid one is preferred), "Dornvale" and "Harnel" (their old editions, which only lead to an
// update alert), "QUIVRA" (the photo-sharing application). One instance per process; it answers
// its own alerts. Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include "platform/ui/AlertView.h"

class QuivraCallUtil : public platform::AlertViewDelegate {
public:
    static QuivraCallUtil& sharedManager();

    // `selfAppUrl` is the calling application's own scheme, put into the URLs; a scheme that is
    // not a plain scheme name (letters, digits, "+", "-", ".") is refused with a log line.
    void callVelkWithImageAndSelfAppUrl(const QImage& image, const QString& selfAppUrl);
    void callQuivraShareWithSelfAppUrl(const QString& selfAppUrl);
    void upgradeToVelk();
    // The general pasteboard's picture (the edited one after a "SAVE" answer).
    static QImage getResultImage();

    // The alerts last shown.
    platform::AlertView* downloadQuivraAlert() const { return m_downloadQuivraAlert; }
    platform::AlertView* downloadFreeAlert() const { return m_downloadFreeAlert; }
    platform::AlertView* updateFreeAlert() const { return m_updateFreeAlert; }
    platform::AlertView* updatePayedAlert() const { return m_updatePayedAlert; }

    // OK (index 1) opens the store page the alert offers.
    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;

    QuivraCallUtil(const QuivraCallUtil&) = delete;
    QuivraCallUtil& operator=(const QuivraCallUtil&) = delete;

private:
    QuivraCallUtil() = default;
    ~QuivraCallUtil() override = default;
    platform::AlertView* showAlert(const QString& messageKey);

    QPointer<platform::AlertView> m_downloadQuivraAlert;
    QPointer<platform::AlertView> m_downloadFreeAlert;
    QPointer<platform::AlertView> m_updateFreeAlert;
    QPointer<platform::AlertView> m_updatePayedAlert;
};
