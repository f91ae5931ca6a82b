/*
 * Chooses the storage back end by the URL's prefix and refuses, by exception, an unknown prefix,
 * an empty SQLite path or a read-only SQLite store.
 */
#include <stdexcept>

#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "server/store.h"

namespace skyramp::server {

std::unique_ptr<Store> OpenStore(const std::string& url, int connections, Access access) {
  if (url.rfind("sqlite:", 0) == 0) {
    // Seven is the length of "sqlite:", so "sqlite:data/a.db" opens data/a.db, a relative path.
    const std::string path = url.substr(7);
    if (path.empty()) throw std::runtime_error("--database sqlite:PATH names no file");
    if (access == Access::ReadOnly)
      throw std::runtime_error(
          "a read database is a PostgreSQL replica; one SQLite file serves its own reads");
    return OpenSqliteStore(path, connections);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(url, connections, access);
  throw std::runtime_error("--database takes sqlite:PATH or postgresql://...");
}

}  // namespace skyramp::server
