// Test-only program: the program's own update check and install command, as its test build
// runs them (trusting the test CA and the test release key), against a local feed and aimed at
// an installed copy of the program instead of at this process's own file. The restart into the
// installed program is noted, not made.
//
//   install_tool <feed address> <installed program>
//
// Prints one JSON object: the events the page would get, the install command's answer, the
// program it would restart, and what `updates_pending` answers afterwards.

#include "config/app_config.h"
#include "platform/runtime/runtime.h"
#include "updates/updates.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

namespace {

namespace up = arkvel_lib::updates;
namespace pu = platform::updater;
using json = nlohmann::ordered_json;

class Events final : public up::EventSink {
public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    list_.push_back({{"event", event}, {"payload", json::parse(payload_json)}});
  }
  json list() const {
    std::lock_guard lock(mutex_);
    return list_;
  }

private:
  mutable std::mutex mutex_;  // guards list_
  json list_ = json::array();
};

template <class T>
T finish(platform::runtime::Runtime& runtime, asio::awaitable<T> task) {
  return asio::co_spawn(runtime.executor(), std::move(task), asio::use_future).get();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: install_tool <feed address> <installed program>\n";
    return 2;
  }
  auto context = arkvel_lib::config::build_app_context(arkvel_lib::config::EmbeddedFiles{});
  if (!context) {
    std::cerr << "no context: " << context.error() << "\n";
    return 2;
  }
  up::Component component = up::Component::system(context->config);
  if (component.settings) component.settings->endpoints = {argv[1]};
  const std::filesystem::path installed = argv[2];
  component.install = [installed](std::span<const std::uint8_t> archive) {
    return up::install_over(archive, installed);
  };
  auto restarted = std::make_shared<std::string>();  // written by the install task, read after it ended
  component.restart = [restarted](const std::filesystem::path& program) -> std::expected<void, pu::Error> {
    *restarted = program.string();
    return {};
  };

  platform::runtime::Runtime runtime;
  auto events = std::make_shared<Events>();
  auto state = std::make_shared<up::UpdateState>(
      runtime, up::UpdateStateInit{.mode = up::UpdateMode::Enabled,
                                   .component = std::make_shared<const up::Component>(std::move(component)),
                                   .events = events});
  finish(runtime, up::check(state, true));
  json out = {{"events", events->list()}};
  const auto answer = finish(runtime, up::updates_install(state));
  out["install"] = answer ? json(nullptr) : json(answer.error());
  out["restart"] = restarted->empty() ? json(nullptr) : json(*restarted);
  const auto pending = up::updates_pending(*state);
  out["pending"] = pending ? json::parse(pending->to_json()) : json(nullptr);
  runtime.stop();
  std::cout << out.dump() << std::endl;
  return 0;
}
