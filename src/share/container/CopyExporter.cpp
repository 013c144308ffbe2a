/*
 * Puts the exporter's picture on the desktop clipboard in one synchronous step. A null picture
 * fails through tellFailed before any activity display; otherwise the indicator shows copying,
 * then completion, and tellFinished follows.
 */
#include "share/container/CopyExporter.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/core/Bundle.h"
#include "shell/widgets/PstActivityIndicator.h"

using platform::localizedString;

QImage CopyExporter::icon() {
    return iconNamed(QStringLiteral("icon_copy"));
}

QString CopyExporter::description() {
    return localizedString(QStringLiteral("Copy"));
}

// The view is not used, because the copy needs no screen.
void CopyExporter::beginWithView(platform::View* view) {
    Q_UNUSED(view);
    if (image().isNull()) {
        tellFailed(localizedString(QStringLiteral("expt copy nothing")));
        return;
    }
    PstActivityIndicator::currentIndicator()->displayActivity(
        localizedString(QStringLiteral("expt copying")));
    QGuiApplication::clipboard()->setImage(image());
    PstActivityIndicator::currentIndicator()->displayCompleted(
        localizedString(QStringLiteral("Copied")));
    tellFinished();
}
