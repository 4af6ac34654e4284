/*
 * Runs HTTP requests on one libcurl thread and hands the answers to asio coroutines, with a JSON
 * front end on top. The proxy coroutine checks an ApiRequest, asks for the key and calls send,
 * which builds a Transfer and posts it to the Engine's inbox. The engine's thread drives curl,
 * whose callbacks fill the Transfer; its mutex guards the head, buffered body and outcome that the
 * coroutine reads. A reader that lags pauses the transfer, and taking the buffer resumes it. A
 * Response holds the engine weakly, so stopping the client fails open answers instead of waiting
 * for them.
 */
#include "server/api.h"

#include "platform/text/utf8.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>
#include <fcntl.h>
#include <iconv.h>
#include <nlohmann/json.hpp>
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
  // Without this test, assigning a handle to itself would close the descriptor and then keep its
  // number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // The source is left at -1, the mark for "owns nothing", so its destructor closes nothing and
    // the descriptor has one owner.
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
// Upper bound for one read of the file body, whatever room curl offers in on_read.
constexpr std::size_t kUploadPiece = 4096;
// A reader that falls behind pauses its transfer once this much of the body waits for it.
constexpr std::size_t kBufferCap = 1 << 20;
// The longest the client's thread sleeps when neither curl's timers nor a paused transfer's
// deadline need it sooner; new work wakes it at once.
constexpr int kIdleWaitMs = 10'000;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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
    // Plain char may be signed: a UTF-8 byte such as 0xD0 would then be negative and count as
    // below 32. The cast keeps non-ASCII text allowed.
    const auto b = static_cast<unsigned char>(c);
    return (b < 32 && b != '\t') || b == 127;
  });
}

// Changes A to Z alone and ignores the locale, so header names and charset labels compare the same
// on every machine.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// Strips blanks and tabs at both ends, and CR or LF at the tail alone. The result is a view into
// the argument, so it must not outlive that text.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Failures that happen before a request can be answered: name lookup, TCP and TLS setup.
// describe_error words these differently and trusts the system's errno for them alone.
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

void global_init() {
  // The static makes curl's global setup run once per process, even with concurrent callers. Its
  // result is kept, so after a failure each later call throws too.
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
  // Curl writes here through the raw pointer set in prepare, so the buffer must live at least as
  // long as the easy handle.
  std::array<char, CURL_ERROR_SIZE> error_buffer{};
  std::string read_failure;  // the system's text for a failed read of the file body
  Headers pending;           // header lines of the answer block being received
  bool head_published = false;
  bool in_multi = false;
  // Callbacks only mark the reader for waking; the client's thread wakes it once per round,
  // so that a small answer (head, body and end in one read) costs the reader one resumption.
  bool wake_pending = false;
  // Set when the transfer enters the multi handle; while it is null, wake_later does nothing.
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
  // At most one coroutine can wait on a transfer at a time, since a second waiter would overwrite
  // the first.
  std::move_only_function<void()> waiter;

  // Wakes the awaiting coroutine, if any; unlocks `lock` first.
  void notify(std::unique_lock<std::mutex>& lock) {
    // Taken out under the lock, so each stored waiter runs once, and called after unlocking, so
    // the woken side does not run into a mutex still held here.
    auto wake = std::exchange(waiter, nullptr);
    lock.unlock();
    if (wake) wake();
  }

  // From a curl callback: wake the reader at the end of this round.
  void wake_later() {
    // The flag keeps a transfer from entering the list twice in a round, however many header and
    // body callbacks fire. wake_marked clears it.
    if (wake_pending || !wake_list) return;
    wake_pending = true;
    wake_list->push_back(shared_from_this());
  }
};

// Owns the multi handle and the thread that drives it. Other threads reach it through the locked
// inbox and curl_multi_wakeup; the transfers in flight are touched by the engine's own thread,
// which therefore needs no lock for active_ or to_wake_.
class Engine {
public:
  Engine() : multi_(curl_multi_init()) {
    if (!multi_) throw std::runtime_error("curl_multi_init failed");
    // Started in the constructor's body, when every member run() uses is already built.
    thread_ = std::thread([this] { run(); });
  }
  ~Engine() {
    // The thread must be joined before the multi handle goes, because run() uses it until its last
    // step.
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
      // A second call returns at once, which lets Client stop the engine early and the destructor
      // call stop() again. It must not be called from the engine's own thread, which cannot join
      // itself.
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

  // Queues a command, or rejects it when the engine is stopping. A null `t` after the locked block
  // means it was queued. A rejected Add must still be failed here, or its coroutine would wait
  // forever; a rejected Resume or Cancel needs nothing, as stopping ends those transfers anyway.
  void post(Kind kind, std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(mutex_);
      if (!stopping_) {
        inbox_.push_back({kind, std::move(t)});
        t = nullptr;
      }
    }
    if (!t) {
      // Curl remembers a wake-up that arrives while the thread is not polling, so the next poll
      // returns at once and the command does not sit out the idle wait.
      curl_multi_wakeup(multi_);
    } else if (kind == Kind::Add) {
      fail_unsubmitted(*t, stopped());
    }
  }

  // Ends a transfer that is not in the multi handle, so there is nothing to remove from curl. It
  // may run on the caller's thread (from post) or on the engine's (from run and apply).
  static void fail_unsubmitted(Transfer& t, ClientError error) {
    t.easy.reset();
    t.headers.reset();
    t.body = Body{};
    std::unique_lock lock(t.mutex);
    t.finished = true;
    t.failure = std::move(error);
    t.notify(lock);
  }

  // One round takes the queued commands, lets curl work, settles finished transfers, wakes marked
  // readers, expires paused ones and then sleeps. The waking comes after collect, so a small
  // answer that arrives whole is already finished when its reader looks.
  void run() {
    for (;;) {
      std::vector<Command> commands;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short and keeps the order of posting, so a transfer's Add is
        // applied before its Resume or Cancel.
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
        // A handle curl refuses never enters active_, so it is failed directly; finish would not
        // find it there.
        if (added != CURLM_OK) {
          fail_unsubmitted(t, {CURLE_FAILED_INIT, 0, curl_multi_strerror(added)});
          return;
        }
        t.in_multi = true;
        t.wake_list = &to_wake_;
        // From here the map holds a reference of its own, so the raw pointers curl keeps stay
        // valid even if the waiting coroutine is gone.
        active_.emplace(&t, std::move(c.transfer));
        return;
      }
      case Kind::Resume:
        // Curl may hand over the held bytes from inside this call, so on_write can run here and
        // t.mutex must not be held. The in_multi test skips transfers that ended while the command
        // was queued.
        if (t.in_multi) curl_easy_pause(t.easy.get(), CURLPAUSE_CONT);
        return;
      case Kind::Cancel:
        // A transfer may finish between the drop and this command; in_multi is then false and
        // there is nothing left to do.
        if (t.in_multi) finish(t, ClientError{CURLE_ABORTED_BY_CALLBACK, 0, "the answer was dropped"});
        return;
    }
  }

  void collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Copied out first, because removing the handle in finish makes the message invalid.
      const CURLcode code = msg->data.result;
      Transfer* t = nullptr;
      // The pointer that prepare stored with CURLOPT_PRIVATE leads from curl's handle back to its
      // Transfer.
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (code == CURLE_OK) {
        finish(*t, std::nullopt);
        continue;
      }
      long os_errno = 0;
      curl_easy_getinfo(t->easy.get(), CURLINFO_OS_ERRNO, &os_errno);
      // For a failed file read curl knows just that a callback aborted, so the cause noted by
      // on_read comes first. Both texts must be copied before finish, and errno read before it
      // destroys the easy handle.
      std::string detail = !t->read_failure.empty() ? t->read_failure : std::string(t->error_buffer.data());
      finish(*t, ClientError{code, static_cast<int>(os_errno), std::move(detail)});
    }
  }

  void wake_marked() {
    for (auto& t : to_wake_) {
      t->wake_pending = false;
      std::unique_lock lock(t->mutex);
      // If finish has already woken the reader this round, there is usually no waiter left and
      // this call merely unlocks.
      t->notify(lock);
    }
    to_wake_.clear();
  }

  // Curl's own time limit does not watch a transfer that waits for its reader, so the
  // deadline of paused transfers is kept here. Answers how long the thread may sleep.
  int expire_paused() {
    const auto now = std::chrono::steady_clock::now();
    auto next = now + std::chrono::milliseconds(kIdleWaitMs);
    // Gathered first and finished after the loop: finish erases from active_, which would break
    // the iteration, and locks the same mutex that is held here.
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
    // Rounded up, so the thread does not wake a fraction early, find nothing expired and spin.
    // With the nearest deadline 2.3 ms away the wait is 3 ms; with no paused transfer it is
    // kIdleWaitMs.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, kIdleWaitMs));
  }

  // The single way out for a transfer in the multi handle, whether it succeeded, failed, expired,
  // was cancelled or the engine stopped. No failure means the whole body arrived. Bytes in
  // `received` stay, so the reader can still take them.
  void finish(Transfer& t, std::optional<ClientError> failure) {
    const auto keep = active_.at(&t);  // `t` stays alive until the end of this call
    active_.erase(&t);
    curl_multi_remove_handle(multi_, t.easy.get());
    t.in_multi = false;
    long code = 0;
    // A successful answer whose header block was never closed by an empty line still needs its
    // status, and it must be read before the easy handle is destroyed.
    if (!failure && !t.head_published) curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    // The handle goes before the header list and the body, because curl holds plain pointers to
    // both.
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
    // Cleared so that a reader taking the last bytes does not ask to resume a transfer that is
    // over.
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
    // A status line opens a new block, so whatever an earlier block left behind is dropped.
    t.pending.clear();
  } else if ((line.front() == ' ' || line.front() == '\t') && !t.pending.empty()) {
    // A line that starts with a blank continues the previous value: "a" followed by "  b" becomes
    // "a b".
    t.pending.back().second += ' ';
    t.pending.back().second += trim_ows(line);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon, so a value such as "host:80" keeps its own. A line without any
    // colon is passed over.
    t.pending.emplace_back(std::string(line.substr(0, colon)), std::string(trim_ows(line.substr(colon + 1))));
  }
  return length;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  {
    std::lock_guard lock(t.mutex);
    // Tested before appending, so the buffer may pass the cap by one piece: at one byte under 1
    // MiB a 16 KiB piece is still taken, and the next is refused. No wake is needed on refusal,
    // because the bytes already buffered marked the reader.
    if (t.received.size() >= kBufferCap) {
      t.paused = true;
      return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and hands them again on resume
    }
    t.received.append(data, length);
  }
  t.wake_later();
  return length;
}

// Supplies the file body piece by piece. A 10,000-byte file goes out as 4096, 4096 and 1808 bytes
// when curl offers enough room and reads are full; a shorter read is fine, since upload_left drops
// by what was really read.
std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  auto& file = std::get<Body::File>(t.body.content);
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>({size * count, kUploadPiece, t.upload_left}));
  // Returning 0 tells curl the body is complete. Bytes past the announced length are not read,
  // even if the file has grown.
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
    // A read interrupted by a signal is tried again; any other error ends the upload.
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
  // Offsets count from where the body began, not from the start of the file. With upload_start 100
  // and length 500, offset 200 seeks to 300 and leaves 300 bytes to send.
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
  // If `ready` already holds, the handler is posted rather than called, since an asio initiation
  // must not complete inline. Otherwise it is stored under the same lock the engine's thread takes
  // to change state, so a change comes either before the check or after the waiter is in place.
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
        // The work guard travels with the handler, so the executor's context does not run out of
        // work and return while the request is still under way.
        t.waiter = [handler = std::move(handler), work = std::move(work)]() mutable {
          auto ex = work.get_executor();
          asio::post(ex, std::move(handler));
        };
      },
      asio::use_awaitable);
}

// Loops because a wake-up only says that something changed: the reader may be woken for a head it
// has already seen. The caller must keep `t` alive across the suspension.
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

// curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
// expects. That is why callers write 1L or cast to long or curl_off_t.
template <class T>
void set(CURL* easy, CURLoption option, T value) {
  if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK)
    throw std::runtime_error(std::string("curl_easy_setopt: ") + curl_easy_strerror(code));
}

void append_header(List& list, const std::string& line) {
  // On failure curl returns null and leaves the old list intact, still owned by `list`.
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) throw std::bad_alloc();
  (void)list.release();
  // For a list that was not empty, `grown` is the same head pointer. Without the release before
  // it, reset would free the list it has just been given.
  list.reset(grown);
}

// The transfer with the client's settings, the headers in their order and the body.
std::shared_ptr<Transfer> prepare(Request& request, const std::string& url) {
  auto t = std::make_shared<Transfer>();
  t->easy.reset(curl_easy_init());
  if (!t->easy) throw std::runtime_error("curl_easy_init failed");
  // Failures below throw, and the shared pointer then frees what was built so far. A limit under 1
  // ms is passed as 1, because curl takes 0 to mean no limit.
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
  // The key goes in as it is; send has already refused one with control bytes, which could
  // otherwise start a header line of their own.
  if (request.key) append_header(t->headers, "Authorization: Bearer " + *request.key);
  if (request.idempotency_key && !request.idempotency_key->empty())
    append_header(t->headers, "Idempotency-Key: " + *request.idempotency_key);

  const bool post = request.method == Method::Post;
  // The body moves into the transfer before any pointer into it is taken. Curl does not copy
  // CURLOPT_POSTFIELDS, so the text must stay in place until the handle is gone.
  t->body = std::move(request.body);
  if (auto* json = std::get_if<Body::Json>(&t->body.content)) {
    append_header(t->headers, "Content-Type: application/json");
    set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json->text.size()));
    set(h, CURLOPT_POSTFIELDS, json->text.data());
  } else if (auto* file = std::get_if<Body::File>(&t->body.content)) {
    append_header(t->headers, "Content-Type: application/octet-stream");
    append_header(t->headers, "Content-Length: " + std::to_string(file->length));
    t->upload_left = file->length;
    // The body begins at the descriptor's current position, so a caller may hand over a file
    // already advanced past some prefix. For a pipe lseek fails with -1, and on_seek then refuses
    // to rewind.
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
  // The same limit curl gets, kept as a point in time for expire_paused.
  t->deadline = std::chrono::steady_clock::now() + request.limit;
  return t;
}

}  // namespace

// --- Client, send, Response ----------------------------------------------------------------

Client::~Client() {
  // Stops the engine explicitly instead of just dropping the pointer, so open answers fail now
  // even if a Response holds a momentary reference.
  if (engine_) engine_->stop();
}

Client::Client(Client&&) noexcept = default;

Client& Client::operator=(Client&& other) noexcept {
  if (this != &other) {
    // The old engine's transfers fail and its thread is joined before the new one is taken over,
    // so this call may block briefly.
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

Response::Response(std::shared_ptr<Transfer> transfer, std::weak_ptr<detail::Engine> engine,
                   std::uint16_t status, Headers headers)
    : transfer_(std::move(transfer)), engine_(std::move(engine)), status_(status), headers_(std::move(headers)) {}

Response::Response(Response&&) noexcept = default;

Response& Response::operator=(Response&& other) noexcept {
  if (this != &other) {
    // Moves the old answer into a local whose destructor cancels it if it is still arriving; plain
    // member assignment would leave that transfer running with no reader.
    Response dropped(std::move(*this));
    transfer_ = std::move(other.transfer_);
    engine_ = std::move(other.engine_);
    status_ = other.status_;
    headers_ = std::move(other.headers_);
  }
  return *this;
}

// Dropping an answer before its end cancels the transfer, so no more of the body is fetched. A
// moved-from or finished one needs nothing, and if the engine is gone its stop() has already ended
// the transfer.
Response::~Response() {
  if (!transfer_) return;
  {
    std::lock_guard lock(transfer_->mutex);
    if (transfer_->finished) return;
  }
  if (auto engine = engine_.lock()) engine->cancel(std::move(transfer_));
}

std::optional<std::string_view> Response::header(std::string_view name) const {
  // The first match wins when a header repeats. The view points into headers_, so it lasts as long
  // as this Response is neither moved nor destroyed.
  for (const auto& [n, v] : headers_)
    if (iequals(n, name)) return std::string_view(v);
  return std::nullopt;
}

asio::awaitable<std::expected<std::optional<std::string>, std::string>> Response::next_chunk() {
  // A Response that was moved from reads as a body at its end.
  if (!transfer_) co_return std::optional<std::string>{};
  Transfer& t = *transfer_;
  co_await wait_until(t, [](Transfer& x) { return !x.received.empty() || x.finished; });
  std::unique_lock lock(t.mutex);
  // Buffered bytes come before the outcome: if the connection breaks after 300 bytes, the reader
  // gets those 300 first and the error on the next call. An empty optional marks a normal end.
  if (!t.received.empty()) {
    std::string piece = std::exchange(t.received, {});
    // Taking the whole buffer makes room, so a transfer paused by on_write can go on. The command
    // is posted after unlocking, as the engine's thread takes this mutex too.
    const bool resume = std::exchange(t.paused, false);
    lock.unlock();
    if (resume)
      if (auto engine = engine_.lock()) engine->resume(transfer_);
    co_return std::optional<std::string>(std::move(piece));
  }
  if (t.failure) co_return std::unexpected(describe_error(*t.failure));
  co_return std::optional<std::string>{};
}

asio::awaitable<std::expected<std::string, std::string>> Response::read_all() {
  std::string body;
  for (;;) {
    auto piece = co_await next_chunk();
    // What was read so far is discarded, so a cut-off body is not mistaken for a complete one.
    if (!piece) co_return std::unexpected(std::move(piece.error()));
    if (!*piece) co_return body;
    if (body.empty())
      body = std::move(**piece);
    else
      body += **piece;
  }
}

// Completes as soon as the head has arrived; the body is then read through the Response. A 4xx or
// 5xx status is a normal Response here, while the error side carries bad input, network failures
// and redirects.
asio::awaitable<std::expected<Response, std::string>> send(Client& client, Request request) {
  if (!client.engine_) throw std::logic_error("send on a moved-from HTTP client");
  auto url = build_url(request.base_url, request.path, request.query);
  if (!url) co_return std::unexpected(std::move(url.error()));
  if (request.key && has_control_byte("Bearer " + *request.key))
    co_return std::unexpected("access key has forbidden characters");
  if (request.idempotency_key && !request.idempotency_key->empty() && has_control_byte(*request.idempotency_key))
    co_return std::unexpected("bad Idempotency-Key");

  auto transfer = prepare(request, *url);
  // Weak, so that an open answer does not keep the client's thread running.
  std::weak_ptr<detail::Engine> engine = client.engine_;
  client.engine_->submit(transfer);
  co_await wait_until(*transfer, [](Transfer& t) { return t.head_ready || t.finished; });

  std::unique_lock lock(transfer->mutex);
  // A transfer that finished without a head has failed. If both are there, the head is handed out
  // and the failure comes up later, in next_chunk.
  if (!transfer->head_ready) {
    const ClientError failure = transfer->failure.value_or(ClientError{CURLE_RECV_ERROR, 0, ""});
    co_return std::unexpected(describe_error(failure));
  }
  const std::uint16_t status = transfer->status;
  Headers headers = std::move(transfer->head);
  lock.unlock();
  // Built before the redirect test on purpose: leaving through that branch destroys it, which
  // cancels whatever is left of the redirect's body.
  Response response(std::move(transfer), std::move(engine), status, std::move(headers));
  if (status >= 300 && status <= 399)
    co_return std::unexpected("redirect refused: server answered " + std::to_string(status) +
                              " — the request was not repeated");
  co_return response;
}

// --- Failure texts -------------------------------------------------------------------------

std::string describe_error(const ClientError& error) {
  // human_network_error searches for this exact wording, so the two must change together. The
  // "redirect refused" text in send is tied to it in the same way.
  if (error.code == CURLE_OPERATION_TIMEDOUT) return "timed out";
  const bool connect = is_connect_failure(error.code);
  // The cause is the system's text for a connect failure with an errno, else curl's detail, else
  // curl's general text for the code. A refused connection on Linux reads "connect failed:
  // Connection refused".
  std::string cause;
  if (connect && error.os_errno != 0)
    cause = std::system_category().message(error.os_errno);
  else if (!error.detail.empty())
    cause = error.detail;
  else
    cause = curl_easy_strerror(static_cast<CURLcode>(error.code));
  return (connect ? "connect failed: " : "request failed: ") + cause;
}

std::string human_network_error(std::string_view text) {
  if (text.find("timed out") != std::string_view::npos) return "Сервер отвечает слишком долго";
  if (text.starts_with("redirect refused")) return "Сервер ответил перенаправлением — запрос не отправлен";
  return "Нет связи с сервером";
}

// --- Answer text ---------------------------------------------------------------------------

std::string utf8_lossy(std::string_view bytes) { return platform::text::utf8_lossy(bytes); }

namespace {

// The charset parameter of a media type, lower-cased and unquoted; empty when none.
std::string charset_of(std::string_view content_type) {
  // Walks the parameters one semicolon at a time. In "text/plain; format=flowed; charset=koi8-r"
  // the first is at 10 and the next lies 14 into the rest, so the step lands on 10 + 1 + 14 = 25
  // and the label is "koi8-r".
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const std::size_t next = rest.find(';');
    std::string_view param = trim_ows(rest.substr(0, next));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && iequals(trim_ows(param.substr(0, eq)), "charset")) {
      std::string_view value = trim_ows(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      std::string label(trim_ows(value));
      std::transform(label.begin(), label.end(), label.begin(), ascii_lower);
      return label;
    }
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
  }
  return {};
}

// Labels that web content means as windows-1252, whatever they say.
bool means_windows_1252(std::string_view label) {
  static constexpr std::array<std::string_view, 17> kLabels = {
      "ansi_x3.4-1968", "ascii",   "cp1252",   "cp819",           "csisolatin1", "ibm819",
      "iso-8859-1",     "iso-ir-100", "iso8859-1", "iso88591",     "iso_8859-1",  "iso_8859-1:1987",
      "l1",             "latin1",  "us-ascii", "windows-1252",    "x-cp1252"};
  // Compares exactly, so the label must already be lower-case, as charset_of returns it.
  return std::find(kLabels.begin(), kLabels.end(), label) != kLabels.end();
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

std::optional<std::string> convert_with_iconv(std::string_view bytes, const std::string& from) {
  iconv_t raw = iconv_open("UTF-8", from.c_str());
  // iconv_open reports failure as -1 cast to a pointer, not as null, so the test must come before
  // the unique_ptr takes the handle and would later close it.
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::string out;
  out.reserve(bytes.size() * 2);
  std::array<char, 4096> buffer;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  // Each turn fills the 4096-byte buffer at most once, and iconv moves `in` and `in_left` past
  // what it used. Empty input goes straight to the flushing turn and gives an empty string.
  for (;;) {
    char* at = buffer.data();
    std::size_t out_left = buffer.size();
    const bool flushing = in_left == 0;  // a last round writes out the converter's state
    const std::size_t done = flushing ? iconv(raw, nullptr, nullptr, &at, &out_left)
                                      : iconv(raw, &in, &in_left, &at, &out_left);
    // errno is saved before the append below, which may allocate and change it.
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
    // The buffer was too small for the rest; its content is already in `out`, so the next turn
    // carries on from where iconv stopped.
    if (error == E2BIG) continue;
    if (!flushing && (error == EILSEQ || error == EINVAL)) {  // an undecodable or cut-off byte
      out += kReplacement;
      // One input byte is skipped for each replacement mark, and the converter returns to its
      // initial state before the next byte. Since at least one byte is used up, the loop cannot
      // stall on bad input.
      ++in;
      --in_left;
      iconv(raw, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    if (error != 0) return std::nullopt;
    if (flushing) break;
  }
  return out;
}

}  // namespace

std::string decode_text(std::string_view bytes, std::string_view content_type) {
  const std::string label = charset_of(content_type);
  if (label.empty() || label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8") return utf8_lossy(bytes);
  const std::string from = means_windows_1252(label) ? "WINDOWS-1252" : label;
  // An unknown charset or a failed conversion gives no text, and the original bytes are then read
  // as UTF-8.
  if (auto text = convert_with_iconv(bytes, from)) return utf8_lossy(*text);
  return utf8_lossy(bytes);
}

// --- The request proxy ---------------------------------------------------------------------

namespace {

using Json = nlohmann::json;

// The order matters twice: it is the position of each value when the request comes as an array,
// and the Field enum below indexes by it. A new field must be added to both at the same place.
constexpr std::array<std::string_view, 6> kFields = {"method", "path", "query", "body", "idempotencyKey", "timeoutMs"};
enum Field { kMethod, kPath, kQuery, kBody, kIdempotencyKey, kTimeoutMs };

std::string kind_of(const Json& value) {
  if (value.is_number_float()) return "floating-point number";
  // The JSON parser stores whole numbers from zero up as unsigned, so a signed integer in parsed
  // text is below zero.
  if (value.is_number_integer() && !value.is_number_unsigned()) return "negative number";
  if (value.is_array()) return "array of " + std::to_string(value.size());
  return value.type_name();
}

// Gives messages such as "(/timeoutMs) type must be string or null, but is array of 3", with the
// place written as a JSON pointer.
std::string mismatch(const std::string& pointer, std::string_view expected, const Json& value) {
  return "(" + pointer + ") type must be " + std::string(expected) + ", but is " + kind_of(value);
}

std::expected<std::optional<std::string>, std::string> optional_text(const Json* value, const std::string& pointer) {
  // An absent field and an explicit null mean the same: no value.
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(mismatch(pointer, "string or null", *value));
  return value->get<std::string>();
}

}  // namespace

// Accepts an object with named fields or an array with the values in kFields order. Both are first
// mapped to one table of pointers into `value`, so the checks below are written once. Unknown
// object keys are ignored; the first problem found is returned.
std::expected<ApiRequest, std::string> read_api_request(const Json& value) {
  std::array<const Json*, kFields.size()> field{};
  std::array<std::string, kFields.size()> pointer;
  if (value.is_array()) {
    // Method and path are required, hence at least two. For ["GET", "/items"] the other four
    // entries stay null and count as absent.
    if (value.size() < 2 || value.size() > kFields.size())
      return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected an array of 2 to 6 values");
    for (std::size_t i = 0; i < value.size(); ++i) {
      field[i] = &value[i];
      pointer[i] = "/" + std::to_string(i);
    }
  } else if (value.is_object()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (auto it = value.find(kFields[i]); it != value.end()) field[i] = &*it;
      pointer[i] = "/" + std::string(kFields[i]);
    }
  } else {
    return std::unexpected(std::string("type must be object or array, but is ") + value.type_name());
  }

  ApiRequest request;
  for (Field f : {kMethod, kPath}) {
    if (!field[f]) return std::unexpected("key '" + std::string(kFields[f]) + "' not found");
    if (!field[f]->is_string()) return std::unexpected(mismatch(pointer[f], "string", *field[f]));
  }
  request.method = field[kMethod]->get<std::string>();
  request.path = field[kPath]->get<std::string>();

  if (const Json* query = field[kQuery]) {
    // Unlike the optional texts, a null query is refused; leaving the field out is the way to have
    // none.
    if (!query->is_array()) return std::unexpected(mismatch(pointer[kQuery], "array", *query));
    for (std::size_t i = 0; i < query->size(); ++i) {
      const Json& pair = (*query)[i];
      const std::string at = pointer[kQuery] + "/" + std::to_string(i);
      if (!pair.is_array() || pair.size() != 2) return std::unexpected(mismatch(at, "array of 2 strings", pair));
      for (std::size_t k = 0; k < 2; ++k)
        if (!pair[k].is_string()) return std::unexpected(mismatch(at + "/" + std::to_string(k), "string", pair[k]));
      request.query.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }

  auto body = optional_text(field[kBody], pointer[kBody]);
  if (!body) return std::unexpected(body.error());
  request.body = std::move(*body);
  auto idempotency_key = optional_text(field[kIdempotencyKey], pointer[kIdempotencyKey]);
  if (!idempotency_key) return std::unexpected(idempotency_key.error());
  request.idempotency_key = std::move(*idempotency_key);

  if (const Json* timeout = field[kTimeoutMs]; timeout && !timeout->is_null()) {
    // Rejects negative and fractional numbers, even 5.0. The size is not limited here, because
    // time_limit clamps it.
    if (!timeout->is_number_unsigned())
      return std::unexpected(mismatch(pointer[kTimeoutMs], "non-negative whole number or null", *timeout));
    request.timeout_ms = timeout->get<std::uint64_t>();
  }
  return request;
}

// The hook that nlohmann's get<ApiRequest>() finds. It turns the error text into the library's
// exception, and `request` is changed only once the whole value has been read.
void from_json(const Json& value, ApiRequest& request) {
  auto read = read_api_request(value);
  if (!read) throw Json::other_error::create(501, read.error(), &value);
  request = std::move(*read);
}

std::string to_json_text(const ApiResponse& response) {
  // The ordered variant keeps "status" before "body"; the plain json type would sort the keys.
  // dump() throws on a string that is not valid UTF-8, so the body must already be decoded.
  nlohmann::ordered_json out;
  out["status"] = response.status;
  out["body"] = response.body;
  return out.dump();
}

ApiResponse token_missing() {
  nlohmann::ordered_json error;
  error["code"] = "token_missing";
  error["message"] = "Ключ доступа не сохранён в приложении";
  nlohmann::ordered_json body;
  body["error"] = std::move(error);
  // The body is itself JSON text, shaped like {"error":{"code":...,"message":...}}, so the caller
  // reads a missing key in the same way as an answer with status 401.
  return {401, body.dump()};
}

std::chrono::milliseconds time_limit(std::string_view method, std::optional<std::uint64_t> timeout_ms) {
  constexpr std::uint64_t kLeast = 1'000, kMost = 600'000;
  // Without a wish a POST gets 30 s and anything else 20 s; the result is held between 1 s and 10
  // min. So 0 becomes 1,000 ms and 900,000 becomes 600,000 ms.
  const std::uint64_t wanted = timeout_ms.value_or(method == "POST" ? 30'000 : 20'000);
  return std::chrono::milliseconds(std::clamp(wanted, kLeast, kMost));
}

bool counts_as_error(const std::expected<ApiResponse, std::string>& outcome) {
  // Covers both kinds of failure: no answer at all, and an answer with status 400 or above,
  // including the one from token_missing.
  return !outcome || outcome->status >= 400;
}

// The client is used again after the first suspension and is held by reference, so it must outlive
// this coroutine. The other arguments are taken by value and live in its frame.
asio::awaitable<std::expected<ApiResponse, std::string>> proxy(Client& client, std::string base_url,
                                                              TokenSource token, ApiRequest request) {
  if (request.method != "GET" && request.method != "POST")
    co_return std::unexpected("unsupported method: " + request.method);
  // Method and path are checked before the token is asked for, so a malformed request does not
  // touch the key's source.
  if (auto path_ok = validate_api_path(request.path); !path_ok) co_return std::unexpected(path_ok.error());
  std::optional<std::string> key = co_await token();
  if (!key) co_return token_missing();

  Request out;
  out.method = request.method == "POST" ? Method::Post : Method::Get;
  out.base_url = std::move(base_url);
  out.path = "/v1" + request.path;
  out.query = std::move(request.query);
  // Applies to GET as well; prepare then sends the body under the GET method.
  if (request.body) out.body = Body::Json{std::move(*request.body)};
  out.idempotency_key = std::move(request.idempotency_key);
  out.accept = "application/json";
  out.limit = time_limit(request.method, request.timeout_ms);
  out.key = std::move(key);

  auto response = co_await send(client, std::move(out));
  if (!response) co_return std::unexpected(std::move(response.error()));
  auto bytes = co_await response->read_all();
  if (!bytes) co_return std::unexpected(std::move(bytes.error()));
  // The body is decoded to UTF-8 by its own Content-Type, whatever the status, because
  // to_json_text needs valid text. Without that header it is read as UTF-8.
  co_return ApiResponse{response->status(), decode_text(*bytes, response->header("Content-Type").value_or(""))};
}

}  // namespace arkvel_lib::api
