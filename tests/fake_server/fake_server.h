#pragma once
// Drives fake_server.py from C++ tests: starts it on a free port of 127.0.0.1, scripts its
// routes and reads what it recorded (the route and record keys are documented at the top of
// fake_server.py). The control requests go through plain libcurl, never through the code
// under test. Failures of the server itself throw std::runtime_error.

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace fake_server {

class FakeServer {
public:
  // Starts the server with `routes` (a JSON array of routes).
  explicit FakeServer(const nlohmann::json& routes = nlohmann::json::array());
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:{port}"
  std::string url() const;

  // Replaces the routes.
  void script(const nlohmann::json& routes);
  // Every recorded request so far, in order of arrival.
  nlohmann::json requests() const;
  // Forgets the records.
  void reset();

private:
  std::string control(const std::string& method, const std::string& what, const std::string& body) const;

  pid_t pid_ = -1;
  int stdin_fd_ = -1;  // the server ends when this closes
  std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nobody listens on (bound, read and released).
std::uint16_t closed_port();

// The value of the first header of that name in a record (compared without letter case).
std::string header_of(const nlohmann::json& record, const std::string& name);

}  // namespace fake_server
