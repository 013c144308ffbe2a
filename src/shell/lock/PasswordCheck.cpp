/*
 * Reaches the lock check by casting the running application's delegate, giving nullptr otherwise.
 */
#include "shell/lock/PasswordCheck.h"

#include "platform/core/Application.h"
#include "platform/core/ApplicationDelegate.h"

PasswordCheck* PasswordCheck::fromApplication() {
    return dynamic_cast<PasswordCheck*>(platform::Application::sharedApplication().delegate());
}
