// Whether a request body keeps its pace: it is found slow once it has fallen a whole window's due
// at the minimum rate behind that rate, counted quarter by quarter. Being ahead earns nothing: a
// quarter that brings more than its due only pays off what the body owed. So a body that stalls,
// however fast it came before and however long it announced itself, is found slow at most a window
// and a quarter after it stalled; a steady one at the rate never is, wherever its pieces fall
// against the quarters; one below the rate is, once its shortfall adds up to a window's due.
//
//     pace.start();                       // the head announced a body
//     for each piece read: pace.arrived(piece.size());
//     every pace.tickInterval(): if (!pace.tick()) cut the connection;
//
// One thread (the connection's); the caller's timer says when a quarter has passed.
#pragma once

#include <QtGlobal>

#include <chrono>

class D2DBodyPace {
public:
    static constexpr int kQuarters = 4;

    D2DBodyPace(std::chrono::milliseconds window, qint64 minBytesPerSecond);

    // Whether bodies are held to a pace at all (a window and a rate above zero).
    bool isActive() const { return m_required > 0 && m_window.count() > 0; }
    std::chrono::milliseconds tickInterval() const { return m_window / kQuarters; }

    // A body begins: it owes nothing yet.
    void start();
    void arrived(qint64 bytes);
    // A quarter of the window has passed. False once what the body owes, this quarter's due
    // included, has reached a whole window's due.
    [[nodiscard]] bool tick();

private:
    std::chrono::milliseconds m_window;
    qint64 m_required;     // bytes a window must bring
    qint64 m_current = 0;  // arrived in the quarter under way
    qint64 m_owed = 0;     // in quarters of a byte, never below zero
};
