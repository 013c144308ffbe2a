// PstLocQuerier: the base of a nearby-place search: the query's parameters, the wanted results,
// radius and first position (unset until given), and the delegate told of the start, the places
// found or the failure. The base queries nothing. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <limits>
#include <optional>

#include "platform/core/DelegatePointer.h"
#include "share/services/places/PstLocItem.h"

class PstLocQuerier;

class PstLocQuerierDelegate {
public:
    virtual ~PstLocQuerierDelegate() = default;
    virtual void locQuerierStartedQuerying(PstLocQuerier* querier) = 0;
    // No list (nullopt) when the service found nothing.
    virtual void locQuerierFinishedQueryingWithResults(
        PstLocQuerier* querier, const std::optional<QList<PstLocItem>>& results) = 0;
    virtual void locQuerierQueryDidFaildeWithError(PstLocQuerier* querier,
                                                   const QString& error) = 0;
};

class PstLocQuerier : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kUnset = std::numeric_limits<unsigned>::max();
    static constexpr float kUnsetRadius = std::numeric_limits<float>::max();

    explicit PstLocQuerier(QObject* parent = nullptr) : QObject(parent) {}

    virtual void queryByLocation(double latitude, double longitude) {}
    virtual void queryByKeyword(const QString& keyword) {}
    // Sets or replaces a parameter, keeping its first place in the query.
    void setQueryParameterNameWithValue(const QString& name, const QString& value);
    void removeQueryParameter(const QString& name);
    QList<QPair<QString, QString>> queryParameters() const { return m_queryParameters; }

    unsigned results() const { return m_results; }
    void setResults(unsigned results) { m_results = results; }
    float radius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    unsigned beginPos() const { return m_beginPos; }
    void setBeginPos(unsigned position) { m_beginPos = position; }
    PstLocQuerierDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PstLocQuerierDelegate* delegate) { m_delegate.reset(delegate); }

private:
    platform::DelegatePointer<PstLocQuerierDelegate> m_delegate;
    unsigned m_beginPos = kUnset;
    float m_radius = kUnsetRadius;
    unsigned m_results = kUnset;
    QList<QPair<QString, QString>> m_queryParameters;
};
