#include "platform/keychain/interaction.h"

#include <atomic>

namespace platform::keychain {
namespace {

// The one process-wide flag; the keychain's own switch is process-wide too.
std::atomic<bool>& interaction_flag() {
  static std::atomic<bool> allowed{true};
  return allowed;
}

}  // namespace

Status set_user_interaction_allowed(bool allowed) {
  interaction_flag().store(allowed);
  return status::success;
}

InteractionState user_interaction_allowed() { return InteractionState{status::success, interaction_flag().load()}; }

}  // namespace platform::keychain
