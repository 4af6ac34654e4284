// The process-wide keychain user-interaction switch: the program turns it off first thing, in
// every launch mode, so that no keychain window can ever appear; the headless check reads it back.
// Our Secret Service backend never prompts in any case; the switch is the program's own record of
// the promise, kept where the macOS keychain keeps it: once per process.
#pragma once

#include "platform/keychain/backend.h"

namespace platform::keychain {

struct InteractionState {
  Status status = status::success;
  bool allowed = true;
};

// Thread-safe; answers the status of the switch (always 0 here).
Status set_user_interaction_allowed(bool allowed);

// Whether keychain windows are allowed for this process (they are until switched off).
InteractionState user_interaction_allowed();

}  // namespace platform::keychain
