// SPDX-License-Identifier: GPL-3.0-or-later
// The game's way to a scores server: the games service's transport over the
// scores client (HTTP or HTTPS, one keep-alive connection, no redirects).
#pragma once

#include <memory>

#include "platform/scores_sync.h"

namespace skyramp::server {

std::unique_ptr<sky::ScoresTransport> MakeHttpScoresTransport(const sky::ScoresServerUrl& url);

}  // namespace skyramp::server
