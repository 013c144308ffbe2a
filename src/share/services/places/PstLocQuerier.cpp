/*
 * Keeps the ordered query parameters: setting one replaces its value in place or appends a new
 * pair, and removing drops every pair with that name.
 */
#include "share/services/places/PstLocQuerier.h"

void PstLocQuerier::setQueryParameterNameWithValue(const QString& name, const QString& value) {
    for (auto& pair : m_queryParameters) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    m_queryParameters.append({name, value});
}

void PstLocQuerier::removeQueryParameter(const QString& name) {
    m_queryParameters.removeIf([&](const auto& pair) { return pair.first == name; });
}
