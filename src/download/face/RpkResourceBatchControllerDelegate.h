// What the download dialog tells the tool that opened it: the dialog closed, so the tool reloads
// its downloaded resources. Optional.
#pragma once

class RpkResourceBatchControllerDelegate {
public:
    virtual ~RpkResourceBatchControllerDelegate() = default;
    virtual void resourceBatchControllerDidDismiss() {}
};
