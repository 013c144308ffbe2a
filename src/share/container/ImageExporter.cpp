/*
 * Shared base of the exporters: it finds the key window's root screen to present over, loads icons
 * from the package's common pictures, and forwards outcomes to the delegate when one is set.
 */
#include "share/container/ImageExporter.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/PackageImage.h"
#include "platform/ui/Window.h"

namespace {

// Returns nullptr when there is no key window or that window has no root screen.
platform::ViewController* findRootViewController() {
    platform::Window* window = platform::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

}  // namespace

// The root screen is looked up once here and may be null. checkRootViewController retries the
// lookup later.
ImageExporter::ImageExporter(QObject* parent)
    : QObject(parent), m_rootViewController(findRootViewController()) {}

ImageExporter::ImageExporter(const QImage& image, QObject* parent) : ImageExporter(parent) {
    m_image = image;
}

QImage ImageExporter::iconNamed(const QString& name) {
    return platform::loadPackageImage(name, QStringLiteral("png"), QStringLiteral("common"));
}

// The retry covers an exporter made before a window existed, or one whose screen has since been
// destroyed, which leaves the QPointer null. On false, the failure has already been logged and
// reported, so the caller just returns.
bool ImageExporter::checkRootViewController() {
    if (!m_rootViewController) {
        m_rootViewController = findRootViewController();
    }
    if (m_rootViewController) {
        return true;
    }
    platform::log(QStringLiteral("Error: no screen to show the export over"));
    tellFailed(platform::localizedString(QStringLiteral("expt failed")));
    return false;
}

// Both reports do nothing when no delegate is set.
void ImageExporter::tellFailed(const QString& error) {
    if (ImageExporterDelegate* delegate = m_delegate.get()) {
        delegate->imageExporterDidFailWithError(this, error);
    }
}

void ImageExporter::tellFinished() {
    if (ImageExporterDelegate* delegate = m_delegate.get()) {
        delegate->imageExporterDidFinishExporting(this);
    }
}
