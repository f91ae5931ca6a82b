// SPDX-License-Identifier: GPL-3.0-or-later
// The games service's link to a scores server: best runs wait in the games
// file until the server has taken them, and leaderboards come back from it.
// One worker thread speaks to the server, one request at a time; the frame
// loop only hands it the next request and takes its answer (Pump), so a slow
// or dead server never holds up a frame. Failed requests are tried again
// after a back-off that doubles up to a ceiling; a run the server refuses
// (a 4xx other than 429) is dropped with a notice, never retried.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/games_store.h"
#include "platform/scores_server_url.h"

namespace sky {

struct ScoresReply {
  int status = 0;  // 0: no answer (refused, reset, timed out)
  std::string body;
  std::string error;  // why there was no answer
  std::string retryAfter;  // the Retry-After header as sent, if any
};

// How long a Retry-After value (delta-seconds, or an HTTP date) asks a client
// to wait from `now` (seconds since the epoch); null when it is neither.
std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, int64_t now);

// How requests reach the server (HTTP in the game, over the scores client).
class ScoresTransport {
 public:
  virtual ~ScoresTransport() = default;
  // Blocking; called on the worker thread only. `token` empty: none sent.
  virtual ScoresReply Send(const std::string& method, const std::string& path,
                           const std::string& body, const std::string& token) = 0;
  // From another thread: gives up the request in flight (the game is closing).
  virtual void Cancel() = 0;
};
using ScoresTransportFactory =
    std::function<std::unique_ptr<ScoresTransport>(const ScoresServerUrl&)>;

struct ServerBoardLine {
  int rank = 0;
  std::string name;
  double seconds = 0.0;
  int64_t player = 0;
  int64_t run = 0;
};

// A level's board as the server last sent it.
struct ServerBoard {
  std::vector<ServerBoardLine> top;
  std::vector<ServerBoardLine> around;  // the player's neighbours (and the player)
  bool answered = false;                // the top list came back
};

// A display name the server takes: 1 to 24 printable characters (UTF-8), no
// control characters, no space at either end. Else false, `why` saying why.
bool ValidPlayerName(std::string_view name, std::string& why);

// The world record of a level, for the level card to race: its line on the
// board, then its ghost recording.
struct RecordGhost {
  enum class State { Loading, Ready, None, Failed };
  State state = State::Loading;
  ServerBoardLine line;  // the record's holder and time (Ready)
  std::string ghost;     // the recording's bytes, as the server keeps them (Ready)
  std::string error;     // why it could not be had (None, Failed)
};

class ScoresSync {
 public:
  struct Options {
    std::string playerName;  // asked for at registration (the server may refuse it)
    std::string version;     // the game's, sent with each run
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds maxRetry{60000};
    // The longest a server's Retry-After is heeded; a longer one waits this long.
    std::chrono::milliseconds maxRetryAfter{3600000};
    int topCount = 100;  // the most the server sends
    int span = 10;       // neighbours each side
  };

  ScoresSync(GamesStore& store, std::string profileKey, ScoresServerUrl url,
             std::unique_ptr<ScoresTransport> transport, Options options);
  ~ScoresSync();
  ScoresSync(const ScoresSync&) = delete;
  ScoresSync& operator=(const ScoresSync&) = delete;

  // Queues a new best run of `level` (splits by checkpoint, negative: none).
  void QueueRun(const std::string& level, float seconds, const std::vector<float>& splits,
                const std::string& ghost);
  // The player's display name on the server: renamed there when registered,
  // else the name registration asks for (and the install registers now).
  void Rename(const std::string& name);
  // Asks the server whether it answers (the settings page's state).
  void Check();
  // The name the server gave or took this session; empty before it said.
  const std::string& serverName() const { return serverName_; }
  // The last request was answered (not a timeout, a 5xx or a 429).
  bool connected() const { return connected_; }
  // Why the last request failed; empty after one that went through.
  const std::string& lastError() const { return lastError_; }
  bool renaming() const { return !wantRename_.empty() || (busy_ && renameInFlight_); }
  // Asks for the level's world record and its ghost (again, after a failure).
  void WantRecord(const std::string& level);
  // What became of that; null before it was asked for.
  const RecordGhost* Record(const std::string& level) const;
  // Asks for the level's top and the player's neighbours.
  void WantBoard(const std::string& level);
  // What the server last sent for `level`; null before it answered.
  const ServerBoard* Board(const std::string& level) const;
  std::optional<int64_t> player() const;
  // The level's board is asked for and not answered yet.
  bool Asking(const std::string& level) const;

  // Once a frame: takes the answer of the request that finished and hands
  // the worker the next one when it is due. Never waits.
  void Pump();
  // Messages for the player since the last call.
  std::vector<std::string> TakeNotices();
  // Levels whose board changed since the last call.
  std::vector<std::string> TakeUpdatedBoards();

  const ScoresServerUrl& url() const { return url_; }
  // How long until the next request may go (zero: now); a back-off or a
  // server's Retry-After.
  std::chrono::milliseconds waiting() const;
  bool busy() const { return busy_; }
  int waitingRuns() const;

 private:
  enum class Kind { Register, PostRun, Top, Around, RecordTop, RecordGhost, Rename, Health };
  struct Request {
    Kind kind = Kind::Register;
    std::string method, path, body, token;
    int64_t outboxId = 0;
    std::string level;
  };
  struct Answer {
    Request request;
    ScoresReply reply;
  };

  void Work();
  std::optional<Request> NextRequest();
  void Handle(const Answer& answer);
  void Succeeded();
  void Failed(const Answer& answer);
  void HandleRecord(const Answer& answer);

  GamesStore& store_;
  std::string profileKey_;
  ScoresServerUrl url_;
  std::string server_;  // the origin, as the games file names it
  std::unique_ptr<ScoresTransport> transport_;
  Options options_;

  // Main thread only.
  bool busy_ = false;
  std::string inFlightLevel_;  // of a board request out now
  bool haveRuns_ = false;
  bool registerRefused_ = false;
  bool nameRefused_ = false;
  bool wantRegister_ = false;  // asked for by a rename before any run
  bool wantHealth_ = false;
  bool renameInFlight_ = false;
  bool connected_ = false;
  std::string wantRename_, serverName_, lastError_;
  std::optional<ScoresRegistration> registration_;
  std::vector<std::string> wantTop_, wantAround_;
  std::map<std::string, ServerBoard> boards_;
  std::map<std::string, RecordGhost> records_;
  std::vector<std::string> wantRecord_, wantRecordGhost_;
  std::vector<std::string> notices_, updated_;
  std::chrono::steady_clock::time_point nextTry_{};
  std::chrono::milliseconds delay_;

  // Shared with the worker.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> job_;
  std::optional<Answer> answer_;
  bool stop_ = false;
  bool workerDone_ = false;
  std::thread worker_;
};

}  // namespace sky
