// SPDX-License-Identifier: GPL-3.0-or-later
// The write both saved files make before their rename: the whole text into
// an open file, then synced to the disk.
#pragma once

#include <string_view>

namespace sky {

// True when every byte was written and synced; otherwise false with errno
// saying why (a write cut short by a full disk counts as a failure).
bool WriteAllAndSync(int fd, std::string_view text);

}  // namespace sky
