// FBSessionDelegate: what the Facebook client tells the object that signs the user in.
#pragma once

class FBSessionDelegate {
public:
    virtual ~FBSessionDelegate() = default;
    // The client holds a new access token and its expiration date.
    virtual void fbDidLogin() {}
    // The sign-in failed, or the user cancelled or refused it.
    virtual void fbDidNotLogin(bool cancelled) {}
    virtual void fbDidLogout() {}
};
