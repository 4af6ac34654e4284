// The one shared state of the shell. Built once by start-up, shared by reference counting, and
// alive until the process ends.
#pragma once

#include "updates/probe.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>

namespace arkvel_lib {

class AppState {
public:
  AppState(std::optional<std::string> install_id, std::string base_url, bool signed_out,
           std::shared_ptr<headless::Probe> probe)
      : install_id(std::move(install_id)), probe(std::move(probe)), interactive(this->probe == nullptr),
        signed_out(signed_out), base_url_(std::move(base_url)) {}

  const std::optional<std::string> install_id;
  // Present exactly in headless-check mode.
  const std::shared_ptr<headless::Probe> probe;
  const bool interactive;
  std::atomic<bool> shown{false};
  std::atomic<bool> signed_out;

  std::string base_url() const {
    std::shared_lock lock(base_url_mutex_);
    return base_url_;
  }
  void set_base_url(std::string url) {
    std::unique_lock lock(base_url_mutex_);
    base_url_ = std::move(url);
  }

  // Files the user picked for import; only these may be uploaded.
  void add_picked_import(std::string path) {
    std::lock_guard lock(picked_mutex_);
    picked_imports_.insert(std::move(path));
  }
  bool was_picked(const std::string& path) const {
    std::lock_guard lock(picked_mutex_);
    return picked_imports_.contains(path);
  }

private:
  mutable std::shared_mutex base_url_mutex_; // guards base_url_
  std::string base_url_;
  mutable std::mutex picked_mutex_; // guards picked_imports_
  std::set<std::string> picked_imports_;
};

} // namespace arkvel_lib
