// The device link's writer of the message store: a sent message is stored before it goes, a
// received one once the user took it, with its pictures moved from the sender's upload folder
// into the store (each gets its icon and preview made on the pool of outside pictures). Pictures of
// a message that is not taken are removed from that folder; pictures anywhere else are never
// touched. Main thread only.
#pragma once

#include <QString>

#include <memory>

#include "d2d/store/D2DMessageInfoDO.h"
#include "d2d/store/D2DNetService.h"

class QObject;

class D2DMessageWriter {
public:
    using Message = std::shared_ptr<D2DMessageInfoDO>;

    // Stores a message of this device to a peer entry (which it is then chatted with); false
    // when it could not be stored (said in the log).
    static bool storeSent(const Message& message, const std::shared_ptr<D2DNetService>& entry);
    // Stores a message a known sender sent, with the pictures that are in that sender's upload
    // folder; false when nothing was stored. `context` is told of each icon made while it lives.
    static bool storeReceived(const Message& message, QObject* context);
    // Removes the pictures of a message not taken.
    static void dropUploads(const Message& message);
    // Removes what waited for a verdict when the last run ended.
    static void removeStaleUploads();
    // Makes again the icon and preview of every stored received picture that lacks either (the
    // last run ended before its turn on the pool came): the store is looked through on the pool
    // of outside pictures, and each is made there as storeReceived makes them. `context` is told
    // of each made while it lives.
    static void remakeMissingRenditions(QObject* context);

private:
    static QString uploadFolderOf(const QString& deviceID);
};
