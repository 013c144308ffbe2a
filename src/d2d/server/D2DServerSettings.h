// What every connection of one server run shares, fixed when the server starts: the document
// root, the authenticator with this run's credential, the limits. Read from any thread.
#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/http/AddressLimiter.h"
#include "platform/http/DigestAuthenticator.h"

class D2DConnectionSlots;
class D2DServer;
class D2DUploadBudget;
class D2DWorkerResponder;

// The server's time-outs and shares; the defaults suit a phone on a home network (tests shorten
// them).
struct D2DServerLimits {
    // Connections in all and per client address, and the lockout after failed passwords.
    platform::AddressLimits clients;
    // Nothing read or written for this long closes a connection.
    std::chrono::milliseconds idleTimeout{30000};
    // A request head must be complete this long after its first byte (a new connection's first
    // head: after the connection opened), however steadily it trickles in.
    std::chrono::milliseconds headDeadline{10000};
    // On a full server, a head still coming keeps its slot against newcomers for this long (a
    // connection resting between requests gives way first), and an address that lost a connection
    // takes only a resting one or one past this for as long: longer than a head takes over a poor
    // network, short enough that resting or slow hosts cannot hold the server
    // (D2DConnectionSlots).
    std::chrono::milliseconds headGrace{5000};
    // After its last answer a closing connection reads and drops what the client still sends for
    // at most this long, so the client reads the answer before the connection goes.
    std::chrono::milliseconds lingerTime{2000};
    qint64 maxBodyLength = qint64(64) << 20;
    // A request body is cut once it has fallen bodyPaceWindow's worth at this rate behind the rate,
    // however long it announced itself: one that stalls or trickles (each byte would re-arm the
    // idle timer) is cut within about a window, one at the rate never is (D2DBodyPace).
    std::chrono::milliseconds bodyPaceWindow{10000};
    qint64 minBodyBytesPerSecond = 32768;
    // A peer's picture is refused (507) when it would leave less than this free on the disk,
    // counting what the pictures under way announced: accepted pictures leave the upload budget,
    // and no peer may fill the disk.
    qint64 minFreeDiskBytes = qint64(256) << 20;
    // What one client address holds of the upload budget, its pictures under way and those that
    // still wait, stays within this (507 beyond): a quarter of the default budget, one picture of
    // the largest body.
    qint64 uploadSharePerAddress = qint64(64) << 20;
};

struct D2DServerSettings {
    QPointer<D2DServer> server;  // only dereferenced on the main thread
    QString canonicalRoot;       // empty when the root does not exist: nothing is served
    QString uploadFolder;        // D2D_Files
    std::shared_ptr<D2DUploadBudget> uploadBudget;  // of the peers' pictures in uploadFolder/tmp
    std::unique_ptr<platform::DigestAuthenticator> authenticator;
    D2DServerLimits limits;
    std::shared_ptr<platform::AddressLimiter> clients;
    std::shared_ptr<D2DConnectionSlots> connectionSlots;  // the connections served, fairly
    std::shared_ptr<D2DWorkerResponder> workerResponder;  // may be null
    // The peers' picture uploads under way (null: not counted).
    std::shared_ptr<std::atomic<int>> peerUploads;
};
