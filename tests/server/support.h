#pragma once
// What the client's integration tests share: a run time, a client, a fake server, and running
// one coroutine to its end from the test's thread.

#include "platform/runtime/runtime.h"
#include "server/proxy.h"
#include "tests/fake_server/fake_server.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>

namespace api_test {

namespace api = arkvel_lib::api;

// A task that has not ended after four minutes is lost (every request in these tests has a
// shorter time limit): the test ends, saying so, before the test runner's own time-out.
template <class T>
T run(platform::runtime::Runtime& runtime, asio::awaitable<T> task) {
  auto done = asio::co_spawn(runtime.executor(), std::move(task), asio::use_future);
  if (done.wait_for(std::chrono::minutes(4)) != std::future_status::ready) {
    std::fputs("the task did not end within four minutes\n", stderr);
    std::abort();
  }
  return done.get();
}

// A key source that always answers `key`.
inline api::TokenSource key_source(std::optional<std::string> key) {
  return [key]() -> asio::awaitable<std::optional<std::string>> { co_return key; };
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

class ClientTest : public ::testing::Test {
protected:
  platform::runtime::Runtime runtime{2, 1};
  api::Client client = api::build_client().value();
  fake_server::FakeServer server;
};

}  // namespace api_test
