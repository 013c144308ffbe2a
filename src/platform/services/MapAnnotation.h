// MapAnnotation: a place marked on a MapView: a coordinate with a title and a subtitle. When the
// user drops its pin somewhere else it posts kCoordinateDidChangeNotification (sender: the
// annotation). Main thread only.
#pragma once

#include <QObject>
#include <QString>

#include "platform/services/LocationManager.h"

namespace platform {

class MapAnnotation : public QObject {
    Q_OBJECT
public:
    static constexpr char kCoordinateDidChangeNotification[] = "MapAnnotationCoordinateDidChange";

    explicit MapAnnotation(const LocationCoordinate2D& coordinate, QObject* parent = nullptr)
        : QObject(parent), m_coordinate(coordinate) {}

    LocationCoordinate2D coordinate() const { return m_coordinate; }
    void setCoordinate(const LocationCoordinate2D& coordinate) { m_coordinate = coordinate; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }

private:
    LocationCoordinate2D m_coordinate;
    QString m_title;
    QString m_subtitle;
};

}  // namespace platform
