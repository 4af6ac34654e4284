/*
 * Sets up the shell's shared state and remembers picked import files by path. A pick stores the
 * file's identity, and staging an import looks it up later; one mutex guards both.
 */
#include "shell/app_state.h"

namespace arkvel_lib {

// Members initialise in declaration order, so interactive tests the readiness member already
// filled, not the moved-from init field.
AppState::AppState(platform::runtime::Runtime& rt, AppStateInit init)
    : install_id(std::move(init.install_id)),
      readiness(std::move(init.readiness)),
      interactive(readiness == nullptr),
      runtime(rt),
      server(std::make_shared<ServerAccess>(rt, ServerAccessInit{.client = std::move(init.client),
                                                                 .base_url = std::move(init.base_url),
                                                                 .signed_out = init.signed_out,
                                                                 .keys = std::move(init.keys),
                                                                 .settings = std::move(init.settings)})) {}

void AppState::add_picked_import(std::filesystem::path path, files::FileIdentity identity) {
  std::lock_guard lock(picked_mutex_);
  picked_imports_.insert_or_assign(std::move(path), identity);
}

// Returns a copy, which stays valid after the lock is released even if the path is picked again.
std::optional<files::FileIdentity> AppState::picked_import(const std::filesystem::path& path) const {
  std::lock_guard lock(picked_mutex_);
  auto it = picked_imports_.find(path);
  if (it == picked_imports_.end()) return std::nullopt;
  return it->second;
}

}  // namespace arkvel_lib
