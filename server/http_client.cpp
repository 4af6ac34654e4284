#include "server/http_client.h"

#include "platform/text/ascii.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace arkvel_lib::api {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

constexpr const char* kUserAgent = "arkvel-desktop/2";
constexpr long kConnectTimeoutMs = 10'000;
constexpr long kIdleConnectionSeconds = 60;
constexpr std::size_t kUploadPiece = 4096;
// A reader that falls behind pauses its transfer once this much of the body waits for it.
constexpr std::size_t kBufferCap = 1 << 20;
// The longest the client's thread sleeps when neither curl's timers nor a paused transfer's
// deadline need it sooner; new work wakes it at once.
constexpr int kIdleWaitMs = 10'000;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

// A byte below 32 other than the tab, or 127: what a header value must not hold.
bool has_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 32 && b != '\t') || b == 127;
  });
}

using platform::text::ascii_iequals;

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool is_connect_failure(int code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// "32 MiB", or the bytes when not a whole number of mebibytes.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

void global_init() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) throw std::runtime_error(std::string("curl_global_init: ") + curl_easy_strerror(code));
}

}  // namespace

// --- The client's thread ------------------------------------------------------------------

namespace detail {

// One request on its way. The fields above the mutex belong to the client's thread once the
// transfer is submitted; the ones below it are shared with the awaiting coroutine.
struct Transfer : std::enable_shared_from_this<Transfer> {
  Easy easy;
  List headers;
  Body body;
  std::uint64_t upload_left = 0;
  off_t upload_start = -1;  // where the file body begins; -1 when the file cannot seek
  std::array<char, CURL_ERROR_SIZE> error_buffer{};
  std::string read_failure;  // the system's text for a failed read of the file body
  Headers pending;           // header lines of the answer block being received
  bool head_published = false;
  bool in_multi = false;
  // Callbacks only mark the reader for waking; the client's thread wakes it once per round,
  // so that a small answer (head, body and end in one read) costs the reader one resumption.
  bool wake_pending = false;
  std::vector<std::shared_ptr<Transfer>>* wake_list = nullptr;
  std::chrono::steady_clock::time_point deadline;

  std::mutex mutex;  // guards the fields below
  bool head_ready = false;
  std::uint16_t status = 0;
  Headers head;
  std::string received;  // body bytes the reader has not taken yet
  bool paused = false;   // the client's thread refused body bytes because `received` was full
  bool finished = false;
  std::optional<ClientError> failure;
  std::move_only_function<void()> waiter;

  // Wakes the awaiting coroutine, if any; unlocks `lock` first.
  void notify(std::unique_lock<std::mutex>& lock) {
    auto wake = std::exchange(waiter, nullptr);
    lock.unlock();
    if (wake) wake();
  }

  // From a curl callback: wake the reader at the end of this round.
  void wake_later() {
    if (wake_pending || !wake_list) return;
    wake_pending = true;
    wake_list->push_back(shared_from_this());
  }
};

class Engine {
public:
  Engine() : multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("curl_multi_init failed");
    thread_ = std::thread([this] { run(); });
  }
  ~Engine() {
    stop();
    curl_multi_cleanup(multi_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void submit(std::shared_ptr<Transfer> t) { post(Kind::Add, std::move(t)); }
  void resume(std::shared_ptr<Transfer> t) { post(Kind::Resume, std::move(t)); }
  void cancel(std::shared_ptr<Transfer> t) { post(Kind::Cancel, std::move(t)); }

  // Fails every unfinished transfer and joins the thread.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
  }

private:
  enum class Kind { Add, Resume, Cancel };
  struct Command {
    Kind kind;
    std::shared_ptr<Transfer> transfer;
  };

  static ClientError stopped() { return {CURLE_FAILED_INIT, 0, "the HTTP client stopped"}; }

  void post(Kind kind, std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex_);
      if (!stopping_) {
        inbox_.push_back({kind, std::move(t)});
        t = nullptr;
      }
    }
    if (!t) {
      curl_multi_wakeup(multi_);
    } else if (kind == Kind::Add) {
      fail_unsubmitted(*t, stopped());
    }
  }

  static void fail_unsubmitted(Transfer& t, ClientError error) {
    t.easy.reset();
    t.headers.reset();
    t.body = Body{};
    std::unique_lock lock(t.mutex);
    t.finished = true;
    t.failure = std::move(error);
    t.notify(lock);
  }

  void run() {
    for (;;) {
      std::vector<Command> commands;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        commands.swap(inbox_);
        stopping = stopping_;
      }
      if (stopping) {
        for (auto& c : commands)
          if (c.kind == Kind::Add) fail_unsubmitted(*c.transfer, stopped());
        while (!active_.empty()) finish(*active_.begin()->second, stopped());
        return;
      }
      for (auto& c : commands) apply(c);
      int running = 0;
      curl_multi_perform(multi_, &running);
      collect();
      wake_marked();
      const int wait_ms = expire_paused();
      curl_multi_poll(multi_, nullptr, 0, wait_ms, nullptr);
    }
  }

  void apply(Command& c) {
    Transfer& t = *c.transfer;
    switch (c.kind) {
      case Kind::Add: {
        const CURLMcode added = curl_multi_add_handle(multi_, t.easy.get());
        if (added != CURLM_OK) {
          fail_unsubmitted(t, {CURLE_FAILED_INIT, 0, curl_multi_strerror(added)});
          return;
        }
        t.in_multi = true;
        t.wake_list = &to_wake_;
        active_.emplace(&t, std::move(c.transfer));
        return;
      }
      case Kind::Resume:
        if (t.in_multi) curl_easy_pause(t.easy.get(), CURLPAUSE_CONT);
        return;
      case Kind::Cancel:
        if (t.in_multi) finish(t, ClientError{CURLE_ABORTED_BY_CALLBACK, 0, "the answer was dropped"});
        return;
    }
  }

  void collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      const CURLcode code = msg->data.result;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (code == CURLE_OK) {
        finish(*t, std::nullopt);
        continue;
      }
      long os_errno = 0;
      curl_easy_getinfo(t->easy.get(), CURLINFO_OS_ERRNO, &os_errno);
      std::string detail = !t->read_failure.empty() ? t->read_failure : std::string(t->error_buffer.data());
      finish(*t, ClientError{code, static_cast<int>(os_errno), std::move(detail)});
    }
  }

  void wake_marked() {
    for (auto& t : to_wake_) {
      t->wake_pending = false;
      std::unique_lock lock(t->mutex);
      t->notify(lock);
    }
    to_wake_.clear();
  }

  // Curl's own time limit does not watch a transfer that waits for its reader, so the
  // deadline of paused transfers is kept here. Answers how long the thread may sleep.
  int expire_paused() {
    const auto now = std::chrono::steady_clock::now();
    auto next = now + std::chrono::milliseconds(kIdleWaitMs);
    std::vector<Transfer*> expired;
    for (auto& [raw, t] : active_) {
      std::lock_guard lock(t->mutex);
      if (!t->paused) continue;
      if (t->deadline <= now)
        expired.push_back(raw);
      else
        next = std::min(next, t->deadline);
    }
    for (Transfer* t : expired) finish(*t, ClientError{CURLE_OPERATION_TIMEDOUT, 0, ""});
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, kIdleWaitMs));
  }

  void finish(Transfer& t, std::optional<ClientError> failure) {
    const auto keep = active_.at(&t);  // `t` stays alive until the end of this call
    active_.erase(&t);
    curl_multi_remove_handle(multi_, t.easy.get());
    t.in_multi = false;
    long code = 0;
    if (!failure && !t.head_published) curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    t.easy.reset();
    t.headers.reset();
    t.body = Body{};
    std::unique_lock lock(t.mutex);
    if (!failure && !t.head_published) {
      t.head_ready = true;
      t.status = static_cast<std::uint16_t>(code);
      t.head = std::move(t.pending);
    }
    t.finished = true;
    t.paused = false;
    t.failure = std::move(failure);
    t.notify(lock);
  }

  CURLM* multi_;
  std::mutex mutex_;  // guards inbox_ and stopping_
  std::vector<Command> inbox_;
  bool stopping_ = false;
  // Transfers in the multi handle; the client's thread only.
  std::unordered_map<Transfer*, std::shared_ptr<Transfer>> active_;
  std::vector<std::shared_ptr<Transfer>> to_wake_;  // marked by callbacks this round
  std::thread thread_;
};

}  // namespace detail

using detail::Transfer;

namespace {

// --- curl callbacks (the client's thread) ---------------------------------------------------

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (t.head_published) return length;  // trailers
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    long code = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) {  // an interim answer; the real one follows
      t.pending.clear();
      return length;
    }
    t.head_published = true;
    {
      std::lock_guard lock(t.mutex);
      t.head_ready = true;
      t.status = static_cast<std::uint16_t>(code);
      t.head = std::move(t.pending);
    }
    t.wake_later();
  } else if (line.starts_with("HTTP/")) {
    t.pending.clear();
  } else if ((line.front() == ' ' || line.front() == '\t') && !t.pending.empty()) {
    t.pending.back().second += ' ';
    t.pending.back().second += trim_ows(line);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    t.pending.emplace_back(std::string(line.substr(0, colon)), std::string(trim_ows(line.substr(colon + 1))));
  }
  return length;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  {
    std::lock_guard lock(t.mutex);
    if (t.received.size() >= kBufferCap) {
      t.paused = true;
      return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and hands them again on resume
    }
    t.received.append(data, length);
  }
  t.wake_later();
  return length;
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  auto& file = std::get<Body::File>(t.body.content);
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>({size * count, kUploadPiece, t.upload_left}));
  if (want == 0) return 0;
  for (;;) {
    const ssize_t got = ::read(file.file.get(), buffer, want);
    if (got == 0) {  // the file is shorter than the length announced; the server would wait
      t.read_failure = "the file ended " + std::to_string(t.upload_left) + " bytes before its length";
      return CURL_READFUNC_ABORT;
    }
    if (got > 0) {
      t.upload_left -= static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      t.read_failure = std::system_category().message(errno);
      return CURL_READFUNC_ABORT;
    }
  }
}

// Curl rewinds the body when it sends the request again on a fresh connection.
int on_seek(void* user, curl_off_t offset, int origin) {
  auto& t = *static_cast<Transfer*>(user);
  auto& file = std::get<Body::File>(t.body.content);
  if (origin != SEEK_SET || t.upload_start < 0 || offset < 0 || static_cast<std::uint64_t>(offset) > file.length)
    return CURL_SEEKFUNC_CANTSEEK;
  if (::lseek(file.file.get(), t.upload_start + offset, SEEK_SET) < 0) return CURL_SEEKFUNC_FAIL;
  t.upload_left = file.length - static_cast<std::uint64_t>(offset);
  return CURL_SEEKFUNC_OK;
}

// --- Waiting for the client's thread -----------------------------------------------------

// Resumes the awaiting coroutine on its own executor once `ready` holds, re-checked under
// the transfer's lock so that no wake-up is lost.
template <class Ready>
auto wait_change(Transfer& t, Ready ready) {
  return asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [&t, ready](auto handler) {
        auto work = asio::make_work_guard(asio::get_associated_executor(handler));
        std::unique_lock lock(t.mutex);
        if (ready(t)) {
          lock.unlock();
          auto ex = work.get_executor();
          asio::post(ex, std::move(handler));
          return;
        }
        t.waiter = [handler = std::move(handler), work = std::move(work)]() mutable {
          auto ex = work.get_executor();
          asio::post(ex, std::move(handler));
        };
      },
      asio::use_awaitable);
}

template <class Ready>
asio::awaitable<void> wait_until(Transfer& t, Ready ready) {
  for (;;) {
    {
      std::lock_guard lock(t.mutex);
      if (ready(t)) co_return;
    }
    co_await wait_change(t, ready);
  }
}

template <class T>
void set(CURL* easy, CURLoption option, T value) {
  if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK)
    throw std::runtime_error(std::string("curl_easy_setopt: ") + curl_easy_strerror(code));
}

void append_header(List& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) throw std::bad_alloc();
  (void)list.release();
  list.reset(grown);
}

// The transfer with the client's settings, the headers in their order and the body.
std::shared_ptr<Transfer> prepare(Request& request, const std::string& url) {
  auto t = std::make_shared<Transfer>();
  t->easy.reset(curl_easy_init());
  if (!t->easy) throw std::runtime_error("curl_easy_init failed");
  CURL* h = t->easy.get();
  set(h, CURLOPT_URL, url.c_str());
  set(h, CURLOPT_NOSIGNAL, 1L);
  set(h, CURLOPT_VERBOSE, 0L);  // the bearer key must never reach a log
  set(h, CURLOPT_FOLLOWLOCATION, 0L);
  set(h, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  set(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  set(h, CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds);
  set(h, CURLOPT_USERAGENT, kUserAgent);
  set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(request.limit.count(), 1)));
  set(h, CURLOPT_ERRORBUFFER, t->error_buffer.data());
  set(h, CURLOPT_PRIVATE, t.get());
  set(h, CURLOPT_HEADERFUNCTION, &on_header);
  set(h, CURLOPT_HEADERDATA, t.get());
  set(h, CURLOPT_WRITEFUNCTION, &on_write);
  set(h, CURLOPT_WRITEDATA, t.get());

  append_header(t->headers, "Accept: " + request.accept);
  append_header(t->headers, "X-Fenk-Actor: arkvel-app");
  if (request.key) append_header(t->headers, "Authorization: Bearer " + *request.key);
  if (request.idempotency_key && !request.idempotency_key->empty())
    append_header(t->headers, "Idempotency-Key: " + *request.idempotency_key);

  const bool post = request.method == Method::Post;
  t->body = std::move(request.body);
  if (auto* json = std::get_if<Body::Json>(&t->body.content)) {
    append_header(t->headers, "Content-Type: application/json");
    set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json->text.size()));
    set(h, CURLOPT_POSTFIELDS, json->text.data());
  } else if (auto* file = std::get_if<Body::File>(&t->body.content)) {
    append_header(t->headers, "Content-Type: application/octet-stream");
    append_header(t->headers, "Content-Length: " + std::to_string(file->length));
    t->upload_left = file->length;
    t->upload_start = ::lseek(file->file.get(), 0, SEEK_CUR);
    set(h, CURLOPT_POST, 1L);
    set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(file->length));
    set(h, CURLOPT_READFUNCTION, &on_read);
    set(h, CURLOPT_READDATA, t.get());
    set(h, CURLOPT_SEEKFUNCTION, &on_seek);
    set(h, CURLOPT_SEEKDATA, t.get());
  } else if (post) {
    append_header(t->headers, "Content-Type:");  // no form content type of curl's own
    set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    set(h, CURLOPT_POSTFIELDS, "");
  } else {
    set(h, CURLOPT_HTTPGET, 1L);
  }
  // A body on GET goes out with the method the caller named.
  if (!post && !std::holds_alternative<Body::Empty>(t->body.content)) set(h, CURLOPT_CUSTOMREQUEST, "GET");
  append_header(t->headers, "Expect:");  // never wait for 100-continue
  set(h, CURLOPT_HTTPHEADER, t->headers.get());
  t->deadline = std::chrono::steady_clock::now() + request.limit;
  return t;
}

}  // namespace

// --- Client, send, Response ----------------------------------------------------------------

Client::~Client() {
  if (engine_) engine_->stop();
}

Client::Client(Client&&) noexcept = default;

Client& Client::operator=(Client&& other) noexcept {
  if (this != &other) {
    if (engine_) engine_->stop();
    engine_ = std::move(other.engine_);
  }
  return *this;
}

std::expected<Client, std::string> build_client() {
  try {
    global_init();
    return Client(std::make_shared<detail::Engine>());
  } catch (const std::exception&) {
    return std::unexpected("клиент HTTP собирается из постоянных настроек");
  }
}

Response::Response(std::shared_ptr<Transfer> transfer, std::weak_ptr<detail::Engine> engine, std::uint16_t status,
                   Headers headers)
    : transfer_(std::move(transfer)), engine_(std::move(engine)), status_(status), headers_(std::move(headers)) {}

Response::Response(Response&&) noexcept = default;

Response& Response::operator=(Response&& other) noexcept {
  if (this != &other) {
    Response dropped(std::move(*this));
    transfer_ = std::move(other.transfer_);
    engine_ = std::move(other.engine_);
    status_ = other.status_;
    headers_ = std::move(other.headers_);
  }
  return *this;
}

Response::~Response() { drop(); }

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [n, v] : headers_)
    if (ascii_iequals(n, name)) return std::string_view(v);
  return std::nullopt;
}

asio::awaitable<std::expected<std::optional<std::string>, Failure>> Response::next_chunk() {
  if (!transfer_) co_return std::optional<std::string>{};
  Transfer& t = *transfer_;
  co_await wait_until(t, [](Transfer& x) { return !x.received.empty() || x.finished; });
  std::unique_lock lock(t.mutex);
  if (!t.received.empty()) {
    std::string piece = std::exchange(t.received, {});
    const bool resume = std::exchange(t.paused, false);
    lock.unlock();
    if (resume)
      if (auto engine = engine_.lock()) engine->resume(transfer_);
    co_return std::optional<std::string>(std::move(piece));
  }
  if (t.failure) co_return std::unexpected(failure_of(*t.failure));
  co_return std::optional<std::string>{};
}

void Response::drop() {
  if (!transfer_) return;
  bool finished = false;
  {
    std::lock_guard lock(transfer_->mutex);
    finished = transfer_->finished;
  }
  // Released only after the lock above is: this may be the transfer's last owner.
  auto transfer = std::move(transfer_);
  if (!finished)
    if (auto engine = engine_.lock()) engine->cancel(std::move(transfer));
}

asio::awaitable<std::expected<std::string, Failure>> Response::read_all(std::size_t limit) {
  std::string body;
  for (;;) {
    auto piece = co_await next_chunk();
    if (!piece) co_return std::unexpected(std::move(piece.error()));
    if (!*piece) co_return body;
    if ((*piece)->size() > limit - body.size()) {
      // Neither a never-ending answer nor a huge one may take the process's memory.
      drop();
      co_return std::unexpected(
          failure_of({CURLE_FILESIZE_EXCEEDED, 0, "the answer is larger than " + size_text(limit)}));
    }
    if (body.empty())
      body = std::move(**piece);
    else
      body += **piece;
  }
}

asio::awaitable<std::expected<Response, Failure>> send(Client& client, Request request) {
  if (!client.engine_) throw std::logic_error("send on a moved-from HTTP client");
  auto url = build_url(request.base_url, request.path, request.query);
  if (!url) co_return std::unexpected(Failure{FailureKind::Other, std::move(url.error())});
  if (request.key && has_control_byte("Bearer " + *request.key))
    co_return std::unexpected(Failure{FailureKind::Other, "access key has forbidden characters"});
  if (request.idempotency_key && !request.idempotency_key->empty() && has_control_byte(*request.idempotency_key))
    co_return std::unexpected(Failure{FailureKind::Other, "bad Idempotency-Key"});

  auto transfer = prepare(request, *url);
  std::weak_ptr<detail::Engine> engine = client.engine_;
  client.engine_->submit(transfer);
  co_await wait_until(*transfer, [](Transfer& t) { return t.head_ready || t.finished; });

  std::unique_lock lock(transfer->mutex);
  if (!transfer->head_ready) {
    const ClientError failure = transfer->failure.value_or(ClientError{CURLE_RECV_ERROR, 0, ""});
    co_return std::unexpected(failure_of(failure));
  }
  const std::uint16_t status = transfer->status;
  Headers headers = std::move(transfer->head);
  lock.unlock();
  Response response(std::move(transfer), std::move(engine), status, std::move(headers));
  if (status >= 300 && status <= 399)
    co_return std::unexpected(
        Failure{FailureKind::Redirect,
                "redirect refused: server answered " + std::to_string(status) + " — the request was not repeated"});
  co_return response;
}

// --- Failure texts -------------------------------------------------------------------------

std::string describe_error(const ClientError& error) {
  if (error.code == CURLE_OPERATION_TIMEDOUT) return "timed out";
  const bool connect = is_connect_failure(error.code);
  std::string cause;
  if (connect && error.os_errno != 0)
    cause = std::system_category().message(error.os_errno);
  else if (!error.detail.empty())
    cause = error.detail;
  else
    cause = curl_easy_strerror(static_cast<CURLcode>(error.code));
  return (connect ? "connect failed: " : "request failed: ") + cause;
}

Failure failure_of(const ClientError& error) {
  // The limit of the exchange, or the system's own wait for the server (a connection or a
  // send or receive that the kernel gave up on).
  const bool system_wait =
      error.os_errno == ETIMEDOUT &&
      (is_connect_failure(error.code) || error.code == CURLE_RECV_ERROR || error.code == CURLE_SEND_ERROR);
  const bool timed_out = error.code == CURLE_OPERATION_TIMEDOUT || system_wait;
  return {timed_out ? FailureKind::TimedOut : FailureKind::Other, describe_error(error)};
}

std::string human_network_error(FailureKind kind) {
  switch (kind) {
    case FailureKind::TimedOut:
      return "Сервер отвечает слишком долго";
    case FailureKind::Redirect:
      return "Сервер ответил перенаправлением — запрос не отправлен";
    case FailureKind::Other:
      break;
  }
  return "Нет связи с сервером";
}

// --- Header values -------------------------------------------------------------------------

std::string charset_of(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const std::size_t next = rest.find(';');
    std::string_view param = trim_ows(rest.substr(0, next));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && ascii_iequals(trim_ows(param.substr(0, eq)), "charset")) {
      std::string_view value = trim_ows(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return platform::text::ascii_lower(trim_ows(value));
    }
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
  }
  return {};
}

}  // namespace arkvel_lib::api
