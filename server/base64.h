// SPDX-License-Identifier: GPL-3.0-or-later
// The server reads ghosts with the platform's base64, as the game writes them.
#pragma once

#include "platform/base64.h"

namespace skyramp::server {

using sky::DecodeBase64;
using sky::DecodedSizeBound;
using sky::EncodeBase64;

}  // namespace skyramp::server
