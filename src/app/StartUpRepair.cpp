#include "app/StartUpRepair.h"

#include "factory/editor/FacUndoService.h"

void StartUpRepair::run() {
    // Step files of an edit that ended without clearing them (a crash, a hand-over answered)
    // are full copies of photos: none may outlive the launch after.
    FacUndoService::removeOrphanStepFiles();
}
