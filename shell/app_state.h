// The one shared state of the shell. Built once by start-up, shared by reference counting, and
// alive until the process ends.
#pragma once

#include "platform/runtime/runtime.h"
#include "server/access.h"
#include "shell/imports.h"
#include "updates/readiness.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace arkvel_lib {

struct AppStateInit {
  api::Client client = api::build_client().value();
  std::optional<std::string> install_id;
  std::string base_url;
  bool signed_out = false;
  std::shared_ptr<headless::Readiness> readiness;  // headless-check mode only
  KeyStore keys = KeyStore::system();
  SettingsStore settings = SettingsStore::system();
};

class AppState {
public:
  AppState(platform::runtime::Runtime& runtime, AppStateInit init);

  const std::optional<std::string> install_id;
  // Present exactly in headless-check mode.
  const std::shared_ptr<headless::Readiness> readiness;
  const bool interactive;
  std::atomic<bool> shown{false};
  // The window shell's run time: tasks, timers and the blocking pool.
  platform::runtime::Runtime& runtime;
  // The client, address and key of every request to the server.
  const std::shared_ptr<ServerAccess> server;

  // Files the user picked for import, each with the identity its path led to when picked; only
  // these may be uploaded. Picking a path again records it afresh.
  void add_picked_import(std::filesystem::path path, files::FileIdentity identity);
  // What was recorded for `path` (paths compared component by component), or none.
  std::optional<files::FileIdentity> picked_import(const std::filesystem::path& path) const;

private:
  mutable std::mutex picked_mutex_;  // guards picked_imports_
  std::map<std::filesystem::path, files::FileIdentity> picked_imports_;
};

}  // namespace arkvel_lib
