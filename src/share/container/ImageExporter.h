// ImageExporter: takes one picture somewhere (the pasteboard, the system photo album, an own
// album, a mail). Every exporter shares this contract so that a list can show any of them with
// an icon and a caption and start it the same way: set the picture, then beginWithView.
//
// Each kind also answers, as class operations, checkSupport (it can run here), icon and
// description (the caption); the instance forwards them for lists. An exporter presents its own
// screens over the key window's root screen, found when it is made. When there is none the
// export fails with a message rather than stopping the program.
//
// The user keeps the exporter alive until it reported (an album picker or a composer holds no
// reference to it). One export per beginWithView. Main thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include "platform/core/DelegatePointer.h"
#include "platform/ui/ViewController.h"
#include "share/container/ImageExporterDelegate.h"

namespace platform {
class View;
}  // namespace platform

class ImageExporter : public QObject {
    Q_OBJECT
public:
    explicit ImageExporter(QObject* parent = nullptr);
    explicit ImageExporter(const QImage& image, QObject* parent = nullptr);

    ImageExporterDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ImageExporterDelegate* delegate) { m_delegate.reset(delegate); }
    QImage image() const { return m_image; }
    virtual void setImage(const QImage& image) { m_image = image; }
    // The screen the exporter presents over; nullptr when the key window had none.
    platform::ViewController* rootViewController() const { return m_rootViewController; }

    // Starts the export (the view is the row or control that started it; no exporter needs it).
    virtual void beginWithView(platform::View* view) = 0;
    // The kind's icon and caption (its class operations).
    virtual QImage exporterIcon() const = 0;
    virtual QString exporterDescription() const = 0;

    // An exporter's icon from the package's common pictures ("icon_mail" and the like).
    [[nodiscard]] static QImage iconNamed(const QString& name);

protected:
    // Reports a failure to the delegate; true when a root screen exists (else it was reported).
    bool checkRootViewController();
    void tellFailed(const QString& error);
    void tellFinished();

private:
    platform::DelegatePointer<ImageExporterDelegate> m_delegate;
    QImage m_image;
    QPointer<platform::ViewController> m_rootViewController;
};
