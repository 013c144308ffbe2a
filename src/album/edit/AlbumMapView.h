// AlbumMapView: the photo info form's location map, one instance for the whole process, passed
// from form to form: a map with one draggable pin and an Add button that drops the pin. After a
// drag the pin's subtitle shows the place (street, district, town) found for its coordinate.
//
// Each form clears the former pin, becomes the delegate and moves the view into its map area; a
// form that closes lets go of it (detachFromDelegate), which also cancels a running place lookup,
// so no late answer reaches a closed form. The application object owns it; forms only borrow it.
// Main thread only.
#pragma once

#include <QPointer>

#include <optional>

#include "platform/core/DelegatePointer.h"
#include "platform/services/LocationManager.h"
#include "platform/services/MapAnnotation.h"
#include "platform/services/MapView.h"
#include "platform/services/ReverseGeocoder.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
struct Notification;
}  // namespace platform

class AlbumMapViewDelegate {
public:
    virtual ~AlbumMapViewDelegate() = default;
    // The photo's stored position; no value when not answered.
    virtual std::optional<platform::LocationCoordinate2D> annotationLocation() {
        return std::nullopt;
    }
};

class AlbumMapView : public platform::View,
                     public platform::MapViewDelegate,
                     public platform::ReverseGeocoderDelegate {
    Q_OBJECT
public:
    static constexpr double kNoLocation = 9999999.0;

    static AlbumMapView& sharedAlbumMapView();

    AlbumMapViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(AlbumMapViewDelegate* delegate) { m_delegate.reset(delegate); }
    // The form that set itself as delegate closes: forget it and stop any place lookup. The view
    // stays where it is until the next form takes it (or its place goes).
    void detachFromDelegate(AlbumMapViewDelegate* delegate);

    // The inner map gets (0, 0, width, height), the view the rectangle.
    void setMapviewFrame(const QRectF& frame);
    // Drops the pin when the delegate knows a position, the map at street level around it.
    void initAnnotation();
    // Drops the pin (at the delegate's position, else the map's centre) when there is none.
    void addAnnotation();
    void removeAnnotation();
    // The pin's coordinate; 9999999.0 for both without a pin.
    platform::LocationCoordinate2D getCurrentLocation() const;

    platform::MapView* mapView() const { return m_mapView; }
    platform::MapAnnotation* annotation() const { return m_annotation; }
    platform::ReverseGeocoder* geocoder() const { return m_geocoder; }
    platform::Button* button() const { return m_button; }
    platform::Label* buttonLabel() const { return m_buttonLabel; }

    void coordinateChanged(const platform::Notification& notification);
    platform::MapPinView* mapViewViewForAnnotation(platform::MapView* mapView,
                                                   platform::MapAnnotation* annotation) override;
    void reverseGeocoderDidFindPlacemark(platform::ReverseGeocoder* geocoder,
                                         const platform::Placemark& placemark) override;

private:
    explicit AlbumMapView(QObject* parent);
    void cancelLookup();

    platform::MapView* m_mapView = nullptr;
    QPointer<platform::MapAnnotation> m_annotation;
    QPointer<platform::ReverseGeocoder> m_geocoder;
    platform::Button* m_button = nullptr;
    platform::Label* m_buttonLabel = nullptr;
    platform::DelegatePointer<AlbumMapViewDelegate> m_delegate;
};
