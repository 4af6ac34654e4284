// Domain to ASCII. ASCII names without A-labels are only lower-cased (the standard
// allows this short cut); everything else goes through ICU's UTS #46 processing with
// the URL Standard's options: non-transitional, CheckBidi and CheckJoiners on,
// CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off.

#include <unicode/uidna.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/url/url.h"

namespace platform::url {

namespace {

struct IdnaCloser {
  void operator()(UIDNA* p) const { uidna_close(p); }
};

// The converter is immutable once opened and ICU allows concurrent use.
const UIDNA* converter() {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UIDNA, IdnaCloser> p(
        uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status));
    if (U_FAILURE(status)) throw std::runtime_error("cannot open the UTS #46 converter");
    return p;
  }();
  return idna.get();
}

// What CheckHyphens and VerifyDnsLength would add; the URL Standard turns both off.
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool needs_uts46(std::string_view domain) {
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const auto c = static_cast<unsigned char>(domain[i]);
    if (c >= 0x80) return true;
    if (c == '.') {
      label_start = i + 1;
    } else if (i == label_start + 3 && c == '-' && domain[i - 1] == '-' && (domain[i - 2] | 0x20) == 'n' &&
               (domain[i - 3] | 0x20) == 'x') {
      return true;  // an A-label must be checked
    }
  }
  return false;
}

using Convert = int32_t (*)(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*, UErrorCode*);

// One ICU conversion; `errors` receives the error bits that the URL Standard keeps.
std::optional<std::string> convert(Convert fn, std::string_view text, std::uint32_t& errors) {
  if (text.size() > 0x7FFFFFF) return std::nullopt;
  std::string out(text.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t n = fn(converter(), text.data(), static_cast<int32_t>(text.size()), out.data(),
                         static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || n < 0) return std::nullopt;
    errors = info.errors & ~kIgnoredErrors;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return std::nullopt;
}

// The Bidi rule is checked label by label, so a label of digits may sit beside a
// right-to-left label ("1.\u064A"), as the URL Standard's tests require; ICU applies
// it to the whole name.
std::optional<std::string> convert_by_label(std::string_view domain) {
  std::string result;
  std::size_t start = 0;
  for (std::size_t i = 0;;) {
    std::size_t width = 0;
    if (i < domain.size()) {
      if (domain[i] == '.') {
        width = 1;
      } else if (const auto three = domain.substr(i, 3);
                 three == "\xE3\x80\x82" || three == "\xEF\xBC\x8E" || three == "\xEF\xBD\xA1") {
        width = 3;
      } else {
        ++i;
        continue;
      }
    }
    const auto label = domain.substr(start, i - start);
    if (!label.empty()) {
      std::uint32_t errors = 0;
      const auto ascii = convert(uidna_labelToASCII_UTF8, label, errors);
      if (!ascii || errors != 0) return std::nullopt;
      result.append(*ascii);
    }
    if (i >= domain.size()) break;
    result.push_back('.');
    i += width;
    start = i;
  }
  return result;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  if (domain.empty()) return std::nullopt;
  if (!needs_uts46(domain)) {
    std::string out(domain);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
  }
  std::uint32_t errors = 0;
  auto ascii = convert(uidna_nameToASCII_UTF8, domain, errors);
  if (ascii && errors == UIDNA_ERROR_BIDI) {
    ascii = convert_by_label(domain);
  } else if (errors != 0) {
    return std::nullopt;
  }
  if (!ascii || ascii->empty()) return std::nullopt;
  return ascii;
}

}  // namespace platform::url
