/*
 * Makes, hashes, compares and parses player credentials. NewSecret draws random bytes and writes
 * them as hex, HashSecret digests that text, and SameHash compares two digests. ParseBearer strips
 * the scheme and hands the rest to ParseToken, which reads back what FormatToken writes.
 */
#include "server/token.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace skyramp::server {

namespace {
constexpr size_t kSecretBytes = 32;
constexpr char kHex[] = "0123456789abcdef";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
}  // namespace

std::string NewSecret() {
  unsigned char raw[kSecretBytes];
  size_t got = 0;
  while (got < kSecretBytes) {
    // getrandom may be interrupted or return fewer bytes than asked, so each round asks only for
    // the rest.
    const ssize_t n = getrandom(raw + got, kSecretBytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed: no secret for a new player");
    }
    got += static_cast<size_t>(n);
  }
  std::string hex;
  hex.reserve(2 * kSecretBytes);
  for (unsigned char b : raw) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  // A plain memset of a buffer about to go out of scope may be optimized away; this call is not.
  OPENSSL_cleanse(raw, sizeof raw);
  return hex;
}

std::string HashSecret(std::string_view secret) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool SameHash(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string FormatToken(const Token& token) {
  return std::to_string(token.player) + "." + token.secret;
}

std::optional<Token> ParseToken(std::string_view text) {
  const size_t dot = text.find('.');
  // At most 18 digits may precede the dot, and 18 nines still fit in int64_t.
  if (dot == std::string_view::npos || dot == 0 || dot > 18) return std::nullopt;
  Token t;
  const char* end = text.data() + dot;
  auto [p, ec] = std::from_chars(text.data(), end, t.player);
  // p != end refuses an id such as 12a, where from_chars stops early; the sign check refuses -5,
  // which it would accept.
  if (ec != std::errc() || p != end || t.player <= 0 || text[0] == '+') return std::nullopt;
  const std::string_view secret = text.substr(dot + 1);
  if (secret.size() != 2 * kSecretBytes) return std::nullopt;
  for (char c : secret)
    if (!IsHexDigit(c)) return std::nullopt;
  t.secret = std::string(secret);
  return t;
}

std::optional<Token> ParseBearer(std::string_view header) {
  constexpr std::string_view kScheme = "Bearer ";
  if (header.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  return ParseToken(header.substr(kScheme.size()));
}

}  // namespace skyramp::server
