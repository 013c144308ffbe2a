/*
 * Builds the banner's ad from the package's house pictures and runs one ad request. The request,
 * scheduled for the next event-loop pass, reads the delegate's configuration, reports it, then
 * installs the house banner or reports a failure or that ads are off. Any delegate call may
 * destroy the banner or change its delegate, so requestAd re-reads both after each call.
 */
#include "platform/services/AdBannerView.h"

#include <QTimer>

#include "platform/ui/ImageView.h"
#include "platform/ui/PackageImage.h"

namespace platform {
namespace {

// The house banner's pictures in the package's common folder, and where they go: the lettering
// centred on the strip. It carries nothing that looks tappable, since a tap on it does nothing.
const QRectF kTitleFrame(35, 12, 250, 26);

QImage housePicture(const QString& name) {
    return loadPackageImage(QStringLiteral("AdBanner/") + name, QStringLiteral("png"),
                            QStringLiteral("common"));
}

}  // namespace

View* AdBannerView::makeHouseBanner() {
    const QImage background = housePicture(QStringLiteral("house_bg"));
    const QImage title = housePicture(QStringLiteral("house_title"));
    if (background.isNull() || title.isNull()) {
        return nullptr;
    }
    auto* banner = new ImageView(background, this);
    banner->setFrame(QRectF(QPointF(0, 0), kBannerSize));
    auto* titleView = new ImageView(kTitleFrame);
    titleView->setContentMode(ContentMode::ScaleAspectFit);
    titleView->setImage(title);
    banner->addSubview(titleView);
    return banner;
}

AdBannerView::AdBannerView(QObject* parent) : View(QRectF(QPointF(0, 0), kBannerSize), parent) {}

AdBannerView* AdBannerView::requestAdBannerViewWithDelegate(AdBannerViewDelegate* delegate) {
    auto* banner = new AdBannerView;
    banner->setDelegate(delegate);
    // With the banner as the context object, the queued request is dropped if the banner is
    // destroyed first.
    QTimer::singleShot(0, banner, [banner] { banner->requestAd(); });
    return banner;
}

QSizeF AdBannerView::actualAdSize() const {
    return m_content ? m_content->bounds().size() : kBannerSize;
}

void AdBannerView::requestAd() {
    // A QPointer notices a delegate that deletes the banner inside a callback, so no member is
    // touched afterwards.
    const QPointer<AdBannerView> self(this);
    AdBannerViewDelegate* d = delegate();
    if (!d) {
        return;
    }
    // The configuration is kept before the key is checked, so lastConfiguration shows even an
    // answer that turns ads off.
    m_configuration = d->adBannerConfiguration(this);
    if (!self) {
        return;
    }
    if (m_configuration->applicationKey.isEmpty()) {
        if ((d = delegate())) {
            d->adBannerViewAdsAreOff(this);
        }
        return;
    }
    if ((d = delegate())) {
        d->adBannerViewDidReceiveConfig(this);
        if (!self) {
            return;
        }
    }
    View* ad = makeHouseBanner();
    if (!ad) {
        if ((d = delegate())) {
            d->adBannerViewDidFailToReceiveAd(this);
        }
        return;
    }
    replaceBannerContentWithView(ad);
    if ((d = delegate())) {
        d->adBannerViewDidReceiveAd(this);
    }
}

void AdBannerView::replaceBannerContentWithView(View* view) {
    if (m_content == view) {
        return;
    }
    if (m_content) {
        m_content->removeFromSuperview();
        // The old content is removed at once but deleted on a later event-loop pass.
        m_content->deleteLater();
    }
    m_content = view;
    if (view) {
        // A view that already has a parent keeps it; one without gets the banner as its parent.
        if (!view->parent()) {
            view->setParent(this);
        }
        // The view moves to the banner's origin and keeps its own size, which is what actualAdSize
        // then reports.
        view->setFrame(QRectF(QPointF(0, 0), view->bounds().size()));
        addSubview(view);
    }
}

}  // namespace platform
