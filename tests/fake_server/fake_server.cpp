/*
 * Runs a Python server as a child process and talks to it over HTTP. The constructor connects
 * pipes to the child's standard input and output, reads one JSON line with the port, and only then
 * can send routes. script(), requests() and reset() all go through control(), which throws unless
 * the answer is a 200. The destructor kills the child and reaps it.
 */
#include "tests/fake_server/fake_server.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// Handed to posix_spawn so that the child gets the test's own environment.
extern char** environ;

namespace fake_server {

namespace {

// Owns both ends; -1 marks an end that was closed or handed over, which the destructor then skips.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // With O_CLOEXEC the child loses the original descriptors at exec, while the dup2 copies on 0
    // and 1 stay open. Otherwise the child would hold a write end of its own standard input and
    // never see it close.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// The first line the server prints, within `limit`.
std::string read_line(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the fake server did not start in time");
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    char c = 0;
    const ssize_t got = ::read(fd, &c, 1);
    // Zero means end of file. It can be seen only because the constructor closes its own copy of
    // the write end before reading.
    if (got == 0) throw std::runtime_error("the fake server exited before listening");
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw std::runtime_error("cannot read from the fake server");
    }
    if (c == '\n') return line;
    line.push_back(c);
  }
}

// libcurl may deliver one answer in several pieces, so each is appended. Returning any other
// number than the bytes given would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

FakeServer::FakeServer(const nlohmann::json& routes) {
  Pipe in, out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  std::vector<std::string> argv_text = {ARKVEL_PYTHON3, ARKVEL_FAKE_SERVER_PY};
  std::vector<char*> argv;
  // The pointers refer to the strings in argv_text, which must not change until the spawn is done.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error rather than setting errno. Nothing has left the Pipe objects
  // yet, so they close all four descriptors on this throw.
  if (spawned != 0) throw std::runtime_error("cannot start " + argv_text[0]);
  // Ownership moves to the member; without the -1 left behind, the Pipe would close the descriptor
  // when the constructor returns.
  stdin_fd_ = std::exchange(in.write, -1);
  ::close(std::exchange(out.write, -1));
  // A destructor does not run for an object whose constructor throws, so the handler has to close,
  // kill and reap by itself.
  try {
    const auto line = nlohmann::json::parse(read_line(out.read, std::chrono::seconds(20)));
    port_ = line.at("port").get<std::uint16_t>();
    // Needs port_ to be set already, since control() builds its address from it.
    if (!routes.empty()) script(routes);
  } catch (...) {
    ::close(stdin_fd_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw;
  }
}

FakeServer::~FakeServer() {
  ::close(stdin_fd_);
  // The server keeps nothing worth a clean end, and a killed process cannot linger in its
  // own shutdown (a test's teardown must never wait on it).
  ::kill(pid_, SIGKILL);
  // A signal can interrupt the wait; giving up then would leave a zombie process.
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string FakeServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeServer::control(const std::string& method, const std::string& what, const std::string& body) const {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
  if (!h) throw std::runtime_error("curl_easy_init failed");
  const std::string address = url() + "/_fake/" + what;
  std::string answer;
  curl_easy_setopt(h.get(), CURLOPT_URL, address.c_str());
  // An empty string turns proxies off, including those named in environment variables, so the
  // request goes straight to the loopback address.
  curl_easy_setopt(h.get(), CURLOPT_PROXY, "");
  curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.get(), CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(h.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method != "GET") {
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    // libcurl keeps only the pointer, so `body` must live until the transfer ends. The explicit
    // size lets it contain zero bytes.
    curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, body.c_str());
  }
  curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &answer);
  const CURLcode code = curl_easy_perform(h.get());
  long status = 0;
  curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
  // An HTTP error status is still CURLE_OK for libcurl, so the status is checked separately; it
  // stays 0 when no answer came.
  if (code != CURLE_OK || status != 200)
    throw std::runtime_error("fake server control " + what + " failed: " + curl_easy_strerror(code));
  return answer;
}

void FakeServer::script(const nlohmann::json& routes) {
  control("PUT", "script", nlohmann::json{{"routes", routes}}.dump());
}

nlohmann::json FakeServer::requests() const {
  return nlohmann::json::parse(control("GET", "requests", "")).at("requests");
}

void FakeServer::reset() { control("POST", "reset", ""); }

std::uint16_t closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  // The port is left at 0, which lets the system choose a free one; getsockname then reads back
  // the choice.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot find a free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string header_of(const nlohmann::json& record, const std::string& name) {
  // Headers are stored as [name, value] pairs. A missing name gives an empty string, the same as
  // an empty value.
  for (const auto& pair : record.at("headers"))
    if (::strcasecmp(pair.at(0).get<std::string>().c_str(), name.c_str()) == 0) return pair.at(1).get<std::string>();
  return {};
}

}  // namespace fake_server
