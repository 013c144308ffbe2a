// One headless device of the device link in a process of its own (d2d_peer) with its own data
// folder: commands go to its standard input, its event lines are awaited with a generous deadline.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class D2DPeerProcess {
public:
    static constexpr int kDeadlineMs = 60000;

    explicit D2DPeerProcess(const QStringList& extraArguments = {}) {
        m_process.setProgram(QStringLiteral(PELMORA_D2D_PEER));
        m_process.setArguments(QStringList{QStringLiteral("--home"), m_home.path()} +
                               extraArguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
    }
    ~D2DPeerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            send(QStringLiteral("quit"));
            if (!m_process.waitForFinished(kDeadlineMs)) {
                m_process.kill();
                m_process.waitForFinished(kDeadlineMs);
            }
        }
    }

    QString home() const { return m_home.path(); }
    qint64 processId() const { return m_process.processId(); }
    void send(const QString& line) {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(kDeadlineMs);
    }
    // The first line not yet awaited that starts with `prefix` (all lines stay in `seen`); empty
    // on time-out.
    QString waitFor(const QString& prefix) { return awaitLine(prefix, Serve::Nothing); }
    // The same while this process's own event loop keeps running (a manager or screen of the
    // test answers the peer meanwhile).
    QString waitForServing(const QString& prefix) { return awaitLine(prefix, Serve::Events); }
    // Starts and answers its port and device identifier.
    bool ready() {
        const QStringList words = waitFor(QStringLiteral("READY")).split(QLatin1Char(' '));
        if (words.size() != 3) {
            return false;
        }
        port = words.at(1).toInt();
        deviceID = words.at(2);
        return true;
    }
    // Starts `link`'s server on a free loopback port and makes each side the other's peer; true
    // once both listed each other.
    template <class Manager>
    bool linkWith(Manager& link) {
        link.setLoopbackOnly(true);
        link.setPort(0);
        if (!link.startServer()) {
            return false;
        }
        link.addPeer(QStringLiteral("127.0.0.1"), port);
        if (!QTest::qWaitFor([&] { return link.confirmedEntry(deviceID) != nullptr; },
                             kDeadlineMs)) {
            return false;
        }
        send(QStringLiteral("peer 127.0.0.1 %1").arg(link.d2dServer()->port()));
        return !waitForServing(QStringLiteral("PEER")).isEmpty();
    }

    int port = 0;
    QString deviceID;
    QStringList seen;

private:
    enum class Serve { Nothing, Events };
    static constexpr int kServeSliceMs = 20;

    QString awaitLine(const QString& prefix, Serve serve) {
        QDeadlineTimer deadline(kDeadlineMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                seen.append(line);
                m_unawaited.append(line);
            }
            for (qsizetype i = 0; i < m_unawaited.size(); ++i) {
                if (m_unawaited.at(i).startsWith(prefix)) {
                    return m_unawaited.takeAt(i);
                }
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                return {};
            }
            if (serve == Serve::Events) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, kServeSliceMs);
                m_process.waitForReadyRead(kServeSliceMs);
            } else {
                m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            }
        }
    }

    QStringList m_unawaited;
    QTemporaryDir m_home;
    QProcess m_process;
};
