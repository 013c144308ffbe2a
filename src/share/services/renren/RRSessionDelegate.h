// RRSessionDelegate: what the Renren client tells the object that signs the user in.
#pragma once

class RRSessionDelegate {
public:
    virtual ~RRSessionDelegate() = default;
    // The client holds a valid access token and its expiration date.
    virtual void rrDidLogin() {}
    // The sign-in failed, or the user cancelled or refused it.
    virtual void rrDidNotLogin(bool cancelled) {}
    virtual void rrDidLogout() {}
};
