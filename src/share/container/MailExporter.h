// MailExporter: sends the picture in a mail through the platform's mail composer, as a JPEG
// attachment of a mail titled "share image". The activity display shows the outcome: "mail
// sended" (the delegate hears it finished), "mail saved" for a saved draft, "mail failed" (the
// delegate hears the failure); a cancelled mail says nothing.
#pragma once

#include <QPointer>

#include "platform/services/MailComposeViewController.h"
#include "share/container/ImageExporter.h"

class MailExporter : public ImageExporter, public platform::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr char kAttachmentName[] = "image.jpg";
    static constexpr int kJpegQuality = 90;

    using ImageExporter::ImageExporter;

    static bool checkSupport() { return true; }
    static QImage icon();
    static QString description();

    void beginWithView(platform::View* view) override;
    QImage exporterIcon() const override { return icon(); }
    QString exporterDescription() const override { return description(); }

    void mailComposeControllerDidFinishWithResultError(
        platform::MailComposeViewController* controller, platform::MailComposeResult result,
        const QString& error) override;

    // The composer while it is shown.
    platform::MailComposeViewController* exporterController() const { return m_composer; }

private:
    QPointer<platform::MailComposeViewController> m_composer;
};
