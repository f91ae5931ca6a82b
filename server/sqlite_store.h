// SPDX-License-Identifier: GPL-3.0-or-later
// The store on one SQLite file: WAL, synchronous FULL (a stored run is on
// disk before it is answered for), one writer at a time, readers in parallel.
#pragma once

#include <memory>
#include <string>

#include "server/store.h"

namespace skyramp::server {

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections);

}  // namespace skyramp::server
