/*
 * Forwards showing and hiding the sign-in button to the platform as two actions without payload.
 */
#include "shell/common_sign_in.h"

#include "platform/kv_utils_bridge.h"

namespace Common {

void showHuaweiSignInButton() {
    KVUtils::callaction_void(KVUtils::kActionShowSignInButton, "");
}

void hideHuaweiSignInButton() {
    KVUtils::callaction_void(KVUtils::kActionHideSignInButton, "");
}

} // namespace Common
