// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/durable_write.h"

#include <unistd.h>

#include <cerrno>

namespace sky {

// Loops because write may take only part of the text, retries after a signal, and reports a write
// of zero bytes as a full disk.
bool WriteAllAndSync(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0;
}

}  // namespace sky
