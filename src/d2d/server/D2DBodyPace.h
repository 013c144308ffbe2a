// Whether a request body keeps its pace: over every stretch of the window, at least the window at
// the minimum rate must arrive, until the body is whole. The window is kept in quarters, so a body
// that stalls, however fast it came before and however long it announced itself, is found slow at
// most a window and a quarter after it stalled; a steady one at the rate never is.
//
//     pace.start();                       // the head announced a body
//     for each piece read: pace.arrived(piece.size());
//     every pace.tickInterval(): if (!pace.tick()) cut the connection;
//
// One thread (the connection's); the caller's timer says when a quarter has passed.
#pragma once

#include <QtGlobal>

#include <array>
#include <chrono>

class D2DBodyPace {
public:
    static constexpr int kQuarters = 4;

    D2DBodyPace(std::chrono::milliseconds window, qint64 minBytesPerSecond);

    // Whether bodies are held to a pace at all (a window and a rate above zero).
    bool isActive() const { return m_required > 0 && m_window.count() > 0; }
    std::chrono::milliseconds tickInterval() const { return m_window / kQuarters; }

    // A body begins: nothing has arrived yet.
    void start();
    void arrived(qint64 bytes);
    // A quarter of the window has passed. False when a whole window has passed since the body
    // began and the last one brought less than its due.
    [[nodiscard]] bool tick();

private:
    std::chrono::milliseconds m_window;
    qint64 m_required;  // bytes a window must bring
    std::array<qint64, kQuarters> m_quarters{};
    qint64 m_current = 0;  // arrived in the quarter under way
    int m_ticks = 0;
};
