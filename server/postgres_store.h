// SPDX-License-Identifier: GPL-3.0-or-later
// The store on PostgreSQL (through libpqxx), for more players than one file
// serves: a pool of connections, one transaction per request, a run answered
// for only after its commit. Several servers may share one database.
#pragma once

#include <memory>
#include <string>

#include "server/store.h"

namespace skyramp::server {

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections, Access access);

}  // namespace skyramp::server
