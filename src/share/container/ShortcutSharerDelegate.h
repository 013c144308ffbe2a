// ShortcutSharerDelegate: what a share job tells its owner: a sharer started sending, and a
// sharer ended with a status (finished, failed or cancelled), its error and whether the job
// must stop. The owner is always told before the next sharer starts.
#pragma once

#include <QString>

class PstSharer;
class ShortcutSharerService;

enum class ShortcutSharerStatus { Finished = 0, Failed = 1, Cancelled = 2 };

class ShortcutSharerDelegate {
public:
    virtual ~ShortcutSharerDelegate() = default;
    virtual void shortcutSharerServiceDidBeginSharingSharer(ShortcutSharerService* job,
                                                            PstSharer* sharer) = 0;
    virtual void shortcutSharerServiceSharerDidFinishedErrorShouldTerminate(
        ShortcutSharerService* job, PstSharer* sharer, ShortcutSharerStatus status,
        const QString& error, bool shouldTerminate) = 0;
};
