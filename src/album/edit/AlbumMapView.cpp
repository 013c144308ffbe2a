/*
 * Wraps a map with an Add button into one view that is shared by every photo info form and owned
 * by the application. A form sets itself as delegate, then initAnnotation asks it for the stored
 * place and drops a draggable pin there. A drag posts a coordinate notification; coordinateChanged
 * starts a reverse lookup, and its answer becomes the pin's subtitle. At most one lookup runs at a
 * time, and detachFromDelegate or removeAnnotation cancels it, so a form that leaves must detach.
 */
#include "album/edit/AlbumMapView.h"

#include <QCoreApplication>

#include "album/edit/AlbumEditSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/MapAnnotation.h"
#include "platform/services/MapPinView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// The button's art is a plain pill, with no pin at its left end to make room for: its title
// lies over the whole of it, centred.
constexpr QRectF kAddButtonFrame(5, 5, 87, 26);
const QString kPinIdentifier = QStringLiteral("PinIdentifier");

bool isNoLocation(double value) {
    // A coordinate counts as unset only when it equals the sentinel exactly.
    return value == AlbumMapView::kNoLocation;
}

}  // namespace

AlbumMapView& AlbumMapView::sharedAlbumMapView() {
    // Owned by the application object, so forms only ever borrow it.
    static QPointer<AlbumMapView> shared;
    // If the shared view has been destroyed, the next call builds a new one.
    if (!shared) {
        shared = new AlbumMapView(QCoreApplication::instance());
    }
    return *shared;
}

AlbumMapView::AlbumMapView(QObject* parent) : View(QRectF(), parent) {
    m_mapView = new MapView(bounds());
    m_mapView->setDelegate(this);
    addSubview(m_mapView);
    m_button = new Button(kAddButtonFrame);
    m_button->setImageForState(albumedit::styledImage(QStringLiteral("AlbumBrowser/al_xpsz_zb")),
                               ControlState::Normal);
    m_button->addTarget(
        this, [this] { addAnnotation(); }, ControlEvent::TouchUpInside);
    addSubview(m_button);
    // The label lies over the button and ignores touches, so taps reach the button underneath.
    m_buttonLabel = new Label(kAddButtonFrame);
    m_buttonLabel->setText(localizedString(QStringLiteral("Add")));
    m_buttonLabel->setTextColor(Qt::white);
    m_buttonLabel->setBackgroundColor(Qt::transparent);
    m_buttonLabel->setTextAlignment(TextAlignment::Center);
    m_buttonLabel->setFont(Font::boldSystemFontOfSize(14));
    m_buttonLabel->setUserInteractionEnabled(false);
    addSubview(m_buttonLabel);
    // Coordinate changes of any annotation arrive here; coordinateChanged keeps only those of this
    // view's pin.
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(MapAnnotation::kCoordinateDidChangeNotification),
        [this](const Notification& notification) { coordinateChanged(notification); });
}

void AlbumMapView::detachFromDelegate(AlbumMapViewDelegate* delegate) {
    // Only the current delegate can detach, so a late call from an earlier form leaves a newer
    // form's delegate in place.
    if (m_delegate.get() != delegate) {
        return;
    }
    m_delegate.reset(nullptr);
    cancelLookup();
}

void AlbumMapView::setMapviewFrame(const QRectF& frame) {
    setFrame(frame);
    // The inner map fills this view from its own origin.
    m_mapView->setFrame(QRectF(QPointF(0, 0), frame.size()));
}

void AlbumMapView::initAnnotation() {
    const std::optional<LocationCoordinate2D> location =
        m_delegate ? m_delegate->annotationLocation() : std::nullopt;
    // One coordinate differing from the sentinel is enough to show a pin: a latitude set to the
    // sentinel with a longitude of 10 still places one.
    if (location && (!isNoLocation(location->latitude) || !isNoLocation(location->longitude))) {
        // A stored place opens at street level, where a drag moves the pin along a street.
        m_mapView->setCenterCoordinateAtZoom(*location, MapView::kStreetZoom);
        addAnnotation();
    }
}

void AlbumMapView::addAnnotation() {
    // The map holds at most one pin; a second Add does nothing.
    if (m_annotation) {
        return;
    }
    std::optional<LocationCoordinate2D> location =
        m_delegate ? m_delegate->annotationLocation() : std::nullopt;
    // The map's centre is used only when both coordinates are the sentinel.
    if (!location || (isNoLocation(location->latitude) && isNoLocation(location->longitude))) {
        location = m_mapView->centerCoordinate();
    }
    m_annotation = new MapAnnotation(*location, this);
    m_annotation->setTitle(localizedString(QStringLiteral("Drag to Move Pin")));
    m_mapView->addAnnotation(m_annotation);
    m_mapView->setRegionAnimated(*location, m_mapView->span(), true);
    m_button->setHidden(true);
    m_buttonLabel->setHidden(true);
}

void AlbumMapView::removeAnnotation() {
    // The lookup is cancelled first so no answer arrives for a pin that is gone.
    cancelLookup();
    if (m_annotation) {
        m_mapView->removeAnnotation(m_annotation);
        delete m_annotation;
    }
    m_button->setHidden(false);
    m_buttonLabel->setHidden(false);
}

LocationCoordinate2D AlbumMapView::getCurrentLocation() const {
    // Without a pin the sentinel pair is returned, which the form saves as no location.
    if (!m_annotation) {
        return {kNoLocation, kNoLocation};
    }
    return m_annotation->coordinate();
}

void AlbumMapView::cancelLookup() {
    if (m_geocoder) {
        m_geocoder->cancel();
        // The lookup is freed through the event loop rather than at once.
        m_geocoder->deleteLater();
        m_geocoder = nullptr;
    }
}

void AlbumMapView::coordinateChanged(const Notification& notification) {
    if (!m_annotation || notification.sender != m_annotation) {
        return;
    }
    cancelLookup();
    m_geocoder = new ReverseGeocoder(m_annotation->coordinate(), this);
    m_geocoder->setDelegate(this);
    // The old place name is cleared while the new lookup runs.
    m_annotation->setSubtitle(QString());
    m_geocoder->start();
}

MapPinView* AlbumMapView::mapViewViewForAnnotation(MapView* mapView, MapAnnotation* annotation) {
    // Pin views are reused by identifier; a reused one is pointed at the new annotation.
    MapPinView* pin = mapView->dequeueReusableAnnotationViewWithIdentifier(kPinIdentifier);
    if (pin) {
        pin->setAnnotation(annotation);
    } else {
        pin = new MapPinView(annotation, kPinIdentifier);
    }
    pin->setDraggable(true);
    return pin;
}

void AlbumMapView::reverseGeocoderDidFindPlacemark(ReverseGeocoder* geocoder,
                                                   const Placemark& placemark) {
    // Only the lookup of the pin shown now may name its place.
    if (geocoder != m_geocoder || !m_annotation) {
        return;
    }
    // Parts are joined as street, district, city; when the city is empty the text ends in a comma
    // and space, as with just the street it becomes the street followed by ", ".
    QString place;
    if (!placemark.thoroughfare.isEmpty()) {
        place += placemark.thoroughfare + QStringLiteral(", ");
    }
    if (!placemark.subLocality.isEmpty()) {
        place += placemark.subLocality + QStringLiteral(", ");
    }
    if (!placemark.locality.isEmpty()) {
        place += placemark.locality;
    }
    m_annotation->setSubtitle(place);
    if (MapPinView* pin = m_mapView->viewForAnnotation(m_annotation)) {
        // The pin view is redrawn so the new subtitle shows.
        pin->update();
    }
}
