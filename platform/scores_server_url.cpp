/*
 * Turns the text a player gives as a server address into a scheme, a host and a port, or refuses
 * it with a message. The scheme comes off first and sets the default port; then a path, query,
 * fragment or user name is refused, so that what remains can be split into host and port and each
 * checked. Origin joins the parts again in one fixed spelling.
 */
#include "platform/scores_server_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sky {
namespace {

bool HostNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool Ipv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

std::string ScoresServerUrl::Origin() const {
  return scheme + "://" + host + ":" + std::to_string(port);
}

std::optional<ScoresServerUrl> ParseScoresServerUrl(std::string_view text, std::string& error) {
  const auto refuse = [&](const std::string& why) {
    error = "the scores server '" + std::string(text) + "' " + why +
            " (give http://HOST[:PORT] or https://HOST[:PORT])";
    return std::nullopt;
  };
  ScoresServerUrl url;
  std::string_view rest = text;
  if (rest.starts_with("http://")) {
    url.scheme = "http";
    url.port = 80;
    rest.remove_prefix(7);
  } else if (rest.starts_with("https://")) {
    url.scheme = "https";
    url.port = 443;
    rest.remove_prefix(8);
  } else {
    return refuse("is not an http:// or https:// address");
  }
  // One slash comes off: host/ passes, while host// keeps a slash and is refused below.
  if (rest.ends_with("/")) rest.remove_suffix(1);
  if (rest.find_first_of("/?#") != std::string_view::npos)
    return refuse("has a path, a query or a fragment");
  if (rest.find('@') != std::string_view::npos) return refuse("has a user name in it");
  std::string_view host = rest, port;
  if (rest.starts_with("[")) {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) return refuse("has an unclosed [");
    host = rest.substr(0, close + 1);
    const std::string_view inner = host.substr(1, host.size() - 2);
    if (inner.empty() || !std::all_of(inner.begin(), inner.end(), Ipv6Char))
      return refuse("has a bad IPv6 address");
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(":")) return refuse("has something after its address");
      port = after.substr(1);
      if (port.empty()) return refuse("has an empty port");
    }
  } else if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    // Splitting at the last colon leaves a colon in the host of an unbracketed ::1, which
    // HostNameChar then refuses.
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) return refuse("has an empty port");
  }
  if (host.empty()) return refuse("names no host");
  if (!host.starts_with("[") &&
      (!std::all_of(host.begin(), host.end(), HostNameChar) || host.front() == '-' ||
       host.front() == '.' || host.size() > 253))
    return refuse("has a bad host name");
  if (!port.empty()) {
    int p = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // from_chars stops at the first non-digit, so the test of end is what refuses 80x; a number
    // too big for int shows in ec.
    if (ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535)
      return refuse("has a bad port (1 to 65535)");
    url.port = p;
  }
  // Lower case gives two spellings of one host the same Origin. An IPv6 address keeps its
  // brackets, so the port can follow it.
  url.host = std::string(host);
  std::transform(url.host.begin(), url.host.end(), url.host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return url;
}

}  // namespace sky
