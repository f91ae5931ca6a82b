// SPDX-License-Identifier: GPL-3.0-or-later
// A fixed set of database connections shared by the request threads: a
// request borrows one and gives it back when its lease ends.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace skyramp::server {

template <typename Conn>
class Pool {
 public:
  using Factory = std::function<std::unique_ptr<Conn>()>;

  // Opens the first connection now (so a bad database fails at start), the rest when needed.
  Pool(size_t size, Factory make) : make_(std::move(make)), room_(size) {
    idle_.push_back(make_());
    --room_;
  }

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.GiveBack(std::move(conn_)); }
    Conn& operator*() { return *conn_; }
    Conn* operator->() { return conn_.get(); }
    // The connection is broken: it is closed instead of going back.
    void Discard() { conn_.reset(); }

   private:
    Pool& pool_;
    std::unique_ptr<Conn> conn_;
  };

  Lease Borrow() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !idle_.empty() || room_ > 0; });
    if (!idle_.empty()) {
      std::unique_ptr<Conn> c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
    --room_;
    lock.unlock();
    try {
      return Lease(*this, make_());
    } catch (...) {
      GiveBack(nullptr);
      throw;
    }
  }

 private:
  void GiveBack(std::unique_ptr<Conn> conn) {
    // A connection may need tidying between leases (SQLite: statements left open).
    if constexpr (requires { conn->Idle(); })
      if (conn) conn->Idle();
    {
      std::lock_guard lock(mutex_);
      if (conn) {
        idle_.push_back(std::move(conn));
      } else {
        ++room_;
      }
    }
    ready_.notify_one();
  }

  Factory make_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<Conn>> idle_;
  size_t room_;  // connections that may still be opened
};

}  // namespace skyramp::server
