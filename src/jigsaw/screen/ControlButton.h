// ControlButton: one button of the collage screen's control bar, as the screen describes it: a
// name (never shown), the package interface picture it shows, what pressing it does and the gap
// above it.
#pragma once

#include <QString>

#include <functional>

class ControlButton {
public:
    ControlButton() = default;
    ControlButton(QString name, QString iconName, std::function<void()> action, float interval)
        : m_name(std::move(name)),
          m_iconName(std::move(iconName)),
          m_action(std::move(action)),
          m_interval(interval) {}

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString iconName() const { return m_iconName; }
    void setIconName(const QString& iconName) { m_iconName = iconName; }
    const std::function<void()>& action() const { return m_action; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // Points above the button.
    float interval() const { return m_interval; }
    void setInterval(float interval) { m_interval = interval; }

    // Runs the action, when there is one.
    void perform() const {
        if (m_action) {
            m_action();
        }
    }

private:
    QString m_name;
    QString m_iconName;
    std::function<void()> m_action;
    float m_interval = 0;
};
