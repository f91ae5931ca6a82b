// SPDX-License-Identifier: GPL-3.0-or-later
// The address of a scores server as the player gives it (--scores-server, the
// "ScoresServer" setting): http:// or https://, a host, an optional port and
// nothing else, so what is sent goes only to the host the player named.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sky {

struct ScoresServerUrl {
  std::string scheme;  // "http" or "https"
  std::string host;    // a name, an IPv4 address or a bracketed IPv6 one
  int port = 0;        // 80 or 443 when not given
  // "scheme://host:port": how the server is named in the games file and to the client.
  std::string Origin() const;
};

// Null, with `error` saying why, for anything else (another scheme, user
// names, a path beyond "/", a query, a bad host or port).
std::optional<ScoresServerUrl> ParseScoresServerUrl(std::string_view text, std::string& error);

}  // namespace sky
