// What a banner's host controller hears: a new ad arrived and the banner was re-centred, so the
// host may make room for it. Optional: a host that does nothing keeps the default.
#pragma once

class PubAdBannerDelegate {
public:
    virtual ~PubAdBannerDelegate() = default;
    virtual void didReceiveAdView() {}
};
