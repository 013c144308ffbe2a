#include "shell/handover/CallFromUrlService.h"

CallFromUrlService& CallFromUrlService::sharedManager() {
    // Made on first use; the language guarantees a single, race-free initialisation.
    static CallFromUrlService instance;
    return instance;
}
