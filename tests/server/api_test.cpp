// The pure parts of request sending and the proxy: reading ApiRequest, the answers' JSON,
// time limits, failure texts and the decoding of answer bodies.

#include "server/answer_text.h"
#include "server/proxy.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <string>
#include <vector>

namespace {

namespace api = arkvel_lib::api;
using nlohmann::json;
using namespace std::chrono_literals;

// Leaves the query, body, idempotency key and time limit at their defaults, so comparing a read
// request with this one also proves that fields absent from the input stayed unset.
api::ApiRequest request(std::string method, std::string path) {
  api::ApiRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  return r;
}

// The reader takes a keyed object or a positional array in the order method, path, query, body,
// idempotency key, time limit. Trailing array values may be left out, and keys it does not know,
// such as "extra", are ignored.
TEST(ReadApiRequest, AcceptsObjectAndArrayForms) {
  // One expected value serves both the object and the array spelling, which shows that the two
  // forms read to the same request.
  api::ApiRequest full = request("POST", "/datasets");
  full.query = {{"q", "a b"}, {"limit", "8"}};
  full.body = R"({"name":"x"})";
  full.idempotency_key = "arkvel-ids-3";
  full.timeout_ms = 90000;

  // An explicit null for the body, key or time limit has to equal leaving the field out, hence an
  // expected value with nothing else set.
  api::ApiRequest nulls = request("GET", "/me");

  struct Case {
    const char* input;
    api::ApiRequest expected;
  };
  const std::vector<Case> cases = {
      {R"({"method":"GET","path":"/me"})", request("GET", "/me")},
      {R"(["GET","/me"])", request("GET", "/me")},
      {R"({"method":"POST","path":"/datasets","query":[["q","a b"],["limit","8"]],"body":"{\"name\":\"x\"}",
           "idempotencyKey":"arkvel-ids-3","timeoutMs":90000,"extra":[1,2]})",
       full},
      {R"(["POST","/datasets",[["q","a b"],["limit","8"]],"{\"name\":\"x\"}","arkvel-ids-3",90000])", full},
      {R"({"method":"GET","path":"/me","body":null,"idempotencyKey":null,"timeoutMs":null})", nulls},
      {R"(["GET","/me",[],null,null,null])", nulls},
      // The rules of method and path belong to the proxy, not to the reader.
      {R"({"method":"get","path":"me"})", request("get", "me")},
  };
  for (const auto& c : cases) {
    const auto got = api::read_api_request(json::parse(c.input));
    ASSERT_TRUE(got.has_value()) << c.input << ": " << got.error();
    // Compares whole requests, so a field filled by mistake fails the case as surely as a wrong
    // one.
    EXPECT_EQ(*got, c.expected) << c.input;
  }
}

// Each type error starts with a JSON pointer to the offending value: /query/0/1 is the second
// string of the first pair, and /5 is the sixth value of the array form. The query may be absent
// or empty but not null, unlike the body, key and time limit. 1.0 is refused as a time limit
// because the JSON number type decides, not whether the value happens to be whole.
TEST(ReadApiRequest, RefusesWithTheReadersText) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {R"({"path":"/me"})", "key 'method' not found"},
      {R"({"method":"GET"})", "key 'path' not found"},
      {R"({"method":7,"path":"/me"})", "(/method) type must be string, but is number"},
      {R"({"method":"GET","path":"/me","timeoutMs":1.5})",
       "(/timeoutMs) type must be non-negative whole number or null, but is floating-point number"},
      {R"({"method":"GET","path":"/me","timeoutMs":-5})",
       "(/timeoutMs) type must be non-negative whole number or null, but is negative number"},
      {R"({"method":"GET","path":"/me","timeoutMs":"100"})",
       "(/timeoutMs) type must be non-negative whole number or null, but is string"},
      {R"({"method":"GET","path":"/me","query":null})", "(/query) type must be array, but is null"},
      {R"({"method":"GET","path":"/me","query":[["a",1]]})", "(/query/0/1) type must be string, but is number"},
      {R"({"method":"GET","path":"/me","query":[["a","b","c"]]})",
       "(/query/0) type must be array of 2 strings, but is array of 3"},
      {R"({"method":"GET","path":"/me","query":["ab"]})", "(/query/0) type must be array of 2 strings, but is string"},
      {R"({"method":"GET","path":"/me","body":{}})", "(/body) type must be string or null, but is object"},
      {R"({"method":"GET","path":"/me","idempotencyKey":5})",
       "(/idempotencyKey) type must be string or null, but is number"},
      {R"(["GET"])", "invalid length 1, expected an array of 2 to 6 values"},
      {R"(["GET","/me",[],null,null,null,null])", "invalid length 7, expected an array of 2 to 6 values"},
      {R"(["GET","/me",[],null,null,1.0])",
       "(/5) type must be non-negative whole number or null, but is floating-point number"},
      {R"("GET /me")", "type must be object or array, but is string"},
  };
  for (const auto& [input, text] : cases) {
    const auto got = api::read_api_request(json::parse(input));
    ASSERT_FALSE(got.has_value()) << input;
    EXPECT_EQ(got.error(), text) << input;
  }
}

// Reading through get<ApiRequest>() reports a refusal by throwing a json::exception, where
// read_api_request returns it as an error value. Both ways must carry the same text.
TEST(ReadApiRequest, CommandReaderGetsTheSameText) {
  try {
    (void)json::parse(R"({"method":"GET","path":"/me","timeoutMs":-1})").get<api::ApiRequest>();
    // Reached only when get() returned normally, so a reader that silently accepts the negative
    // number cannot pass.
    FAIL() << "a negative timeoutMs was read";
  } catch (const json::exception& e) {
    // Searched for and not compared whole, because the library's exceptions put their own prefix
    // before the message.
    EXPECT_NE(std::string(e.what()).find(
                  "(/timeoutMs) type must be non-negative whole number or null, but is negative number"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(json::parse(R"(["GET","/me"])").get<api::ApiRequest>(), request("GET", "/me"));
}

// The body travels as a JSON string, so its quotes are escaped while Cyrillic stays as raw UTF-8.
// The text has no spaces, and status comes before body.
TEST(ApiResponseJson, CompactWithStatusFirst) {
  EXPECT_EQ(api::to_json_text({200, "{\"a\":\"я\"}"}), R"({"status":200,"body":"{\"a\":\"я\"}"})");
  const api::ApiResponse missing = api::token_missing();
  EXPECT_EQ(missing.status, 401);
  EXPECT_EQ(missing.body, R"({"error":{"code":"token_missing","message":"Ключ доступа не сохранён в приложении"}})");
  EXPECT_EQ(missing.body.size(), 116u);
}

// Without a limit of its own a GET gets 20 s and a POST 30 s. A given limit is held between 1 s
// and 600 s whatever the method: 0 and 999 rise to 1 s, 1001 stays exact, and 600001 falls to 600
// s. UINT64_MAX guards the order of work, since converting it to a signed duration before capping
// could turn it negative.
TEST(TimeLimit, DefaultsAndBounds) {
  struct Case {
    const char* method;
    // nullopt differs from 0: the first selects the method's default, the second is a real value
    // raised to one second.
    std::optional<std::uint64_t> timeout_ms;
    std::chrono::milliseconds expected;
  };
  const std::vector<Case> cases = {
      {"GET", std::nullopt, 20s}, {"POST", std::nullopt, 30s}, {"GET", 0, 1s},      {"GET", 999, 1s},
      {"POST", 1000, 1s},         {"GET", 1001, 1001ms},       {"GET", 90000, 90s}, {"GET", 600000, 600s},
      {"POST", 600001, 600s},     {"GET", UINT64_MAX, 600s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(api::time_limit(c.method, c.timeout_ms), c.expected)
        << c.method << " " << (c.timeout_ms ? std::to_string(*c.timeout_ms) : "none");
}

// The border lies between 399 and 400. Having no answer at all counts as an error too, and so does
// the 401 made up locally when no key is stored.
TEST(CountsAsError, FailuresAndErrorStatuses) {
  using Outcome = std::expected<api::ApiResponse, std::string>;
  EXPECT_FALSE(api::counts_as_error(Outcome(api::ApiResponse{200, ""})));
  EXPECT_FALSE(api::counts_as_error(Outcome(api::ApiResponse{399, ""})));
  EXPECT_TRUE(api::counts_as_error(Outcome(api::ApiResponse{400, ""})));
  EXPECT_TRUE(api::counts_as_error(Outcome(api::token_missing())));
  EXPECT_TRUE(api::counts_as_error(Outcome(std::unexpected("unsupported method: get"))));
}

// The curl code picks the wording. A time-out hides its detail, while failures to connect, resolve
// or verify the certificate all read "connect failed". For a refused connection the system's errno
// text replaces curl's detail, but the PARTIAL_FILE case carries the same errno and must ignore
// it. With an empty detail, curl's general text for the code stands in, so the message never ends
// at the colon.
TEST(DescribeError, TimeOutConnectAndOtherFailures) {
  const std::vector<std::pair<api::ClientError, std::string>> cases = {
      {{CURLE_OPERATION_TIMEDOUT, 0, "Operation timed out after 1000 milliseconds"}, "timed out"},
      {{CURLE_COULDNT_CONNECT, ECONNREFUSED, "Failed to connect to 127.0.0.1 port 9"},
       "connect failed: Connection refused"},
      {{CURLE_COULDNT_RESOLVE_HOST, 0, "Could not resolve host: x.invalid"},
       "connect failed: Could not resolve host: x.invalid"},
      {{CURLE_PEER_FAILED_VERIFICATION, 0, "SSL certificate problem: self-signed certificate"},
       "connect failed: SSL certificate problem: self-signed certificate"},
      {{CURLE_PARTIAL_FILE, ECONNREFUSED, "transfer closed with 900 bytes remaining to read"},
       "request failed: transfer closed with 900 bytes remaining to read"},
      {{CURLE_RECV_ERROR, 0, ""}, std::string("request failed: ") + curl_easy_strerror(CURLE_RECV_ERROR)},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(api::describe_error(error), text) << error.code;
}

// The user sees one fixed sentence per kind, with no technical detail from the failure mixed in.
TEST(HumanNetworkError, ThreeSentences) {
  const std::vector<std::pair<api::FailureKind, std::string>> cases = {
      {api::FailureKind::TimedOut, "Сервер отвечает слишком долго"},
      {api::FailureKind::Redirect, "Сервер ответил перенаправлением — запрос не отправлен"},
      {api::FailureKind::Other, "Нет связи с сервером"},
  };
  for (const auto& [kind, sentence] : cases) EXPECT_EQ(api::human_network_error(kind), sentence) << sentence;
}

// The kind comes from the client's failure, never from its text: a detail that merely mentions
// a time-out or a redirect is no such failure.
TEST(FailureOf, KindOfTheClientsFailure) {
  using Kind = api::FailureKind;
  // The failure's parts stand apart so that GCC's -O3 sees each text built (a nested aggregate
  // in a table of cases reads to it as possibly uninitialised).
  struct Case {
    int code;
    // Zero when the system reported nothing. ETIMEDOUT here makes the failure a time-out whatever
    // the curl code beside it says.
    int os_errno;
    const char* detail;
    Kind kind;
    const char* text;
  };
  // Kind and text are derived separately. A connect that ends in ETIMEDOUT is of kind TimedOut,
  // yet its text still begins "connect failed". The reverse holds for "redirect refused" as a mere
  // detail of a receive error, which stays Other.
  const Case cases[] = {
      {CURLE_OPERATION_TIMEDOUT, 0, "Operation timed out after 1000 milliseconds", Kind::TimedOut, "timed out"},
      {CURLE_COULDNT_CONNECT, ETIMEDOUT, "Failed to connect to 10.0.0.1 port 443", Kind::TimedOut,
       "connect failed: Connection timed out"},
      {CURLE_RECV_ERROR, ETIMEDOUT, "Recv failure: Connection timed out", Kind::TimedOut,
       "request failed: Recv failure: Connection timed out"},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, "Failed to connect to 127.0.0.1 port 9", Kind::Other,
       "connect failed: Connection refused"},
      {CURLE_RECV_ERROR, 0, "redirect refused", Kind::Other, "request failed: redirect refused"},
      {CURLE_FILESIZE_EXCEEDED, 0, "the answer is larger than 1000 bytes", Kind::Other,
       "request failed: the answer is larger than 1000 bytes"},
  };
  for (const auto& c : cases) {
    const api::ClientError error{c.code, c.os_errno, c.detail};
    // Checks kind and text in one comparison, so neither can drift while the other still matches.
    EXPECT_EQ(api::failure_of(error), (api::Failure{c.kind, c.text})) << c.text;
  }
}

// The charset parameter is matched without regard to case, quotes or trailing spaces. A missing or
// unknown charset falls back to UTF-8, and bytes that cannot be decoded become U+FFFD instead of
// failing the whole answer.
TEST(DecodeText, ByTheCharsetOfTheContentType) {
  struct Case {
    std::string content_type;
    std::string bytes;
    std::string text;
  };
  // Some literals are split because a hexadecimal escape takes every hex digit that follows:
  // "\xFFb" would be read as one overlong escape, not as FF and then the letter b. In the
  // surrogate case ED cannot be followed by A0, so none of the three bytes joins another and each
  // becomes its own U+FFFD, whereas E2 82 is a proper beginning cut short and yields just one.
  const std::vector<Case> cases = {
      {"", "{\"a\":\"я\"}", "{\"a\":\"я\"}"},
      {"application/json",
       "a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      // The longest broken start of a sequence is one U+FFFD; the byte after it starts anew.
      {"text/plain",
       "\xE2\x82"
       "A\xF0\x9F\x98",
       "\uFFFD"
       "A\uFFFD"},
      {"text/plain", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate is not UTF-8
      {"text/plain", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"text/plain; charset=UTF-8", "я", "я"},
      {"text/plain; charset=\"utf-8\"", "\xD1", "\uFFFD"},
      {"text/plain;charset=windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"application/json; Charset=CP1251 ", "\xFF\x98", "я\uFFFD"},  // 0x98 is unassigned in windows-1251
      {"text/html; charset=iso-8859-1", "caf\xE9 \x80", "café €"},   // web latin1 is windows-1252
      {"text/html; charset=windows-1252", "\x93hi\x94", "\u201Chi\u201D"},
      {"text/plain; charset=koi8-r", "\xD0\xD2\xC9\xD7\xC5\xD4", "привет"},
      {"text/plain; charset=no-such-charset", "я\xFF", "я\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(api::decode_text(c.bytes, c.content_type), c.text) << c.content_type;
}

}  // namespace
