/*
 * Sends a player's runs to a scores server and fetches boards and record ghosts, without holding
 * up the frame loop. Callers only note what they want; Pump, once a frame, takes a finished
 * answer, lets Handle update the state and gives the worker the request NextRequest picks. The two
 * threads share one job slot and one answer slot under the mutex, and busy_ keeps a second request
 * from going out before the first is handled. Runs wait in the store, so they outlast this object,
 * while the other wishes live in memory. The store is used from the caller's thread, not from the
 * worker.
 */
#include "platform/scores_sync.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/base64.h"
#include "platform/log.h"
#include "platform/translate.h"

namespace sky {
namespace {

// The server's names are 1 to 24 characters with no space at either end.
std::string ServerName(const std::string& name) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // Counts the first byte of each UTF-8 character, not the 10xxxxxx bytes that follow it. The
    // loop ends before the first byte of character 25 is copied, so a name is not cut in the
    // middle of a character.
    if ((c & 0xC0) != 0x80 && ++chars > 24) break;
    out += name[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

// The server's own words for a refusal, else its status.
std::string Why(const ScoresReply& reply) {
  // With exceptions off, a body that is not JSON parses to a discarded value, which is_object
  // refuses; an HTML error page thus falls back to the status.
  const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_string())
    return j["error"].get<std::string>();
  return reply.status ? "status " + std::to_string(reply.status) : reply.error;
}

// Reads a board's entries, leaving out what cannot be shown. A body of another shape gives an
// empty list, which callers cannot tell from a board without runs.
std::vector<ServerBoardLine> Lines(const std::string& body) {
  std::vector<ServerBoardLine> lines;
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return lines;
  for (const nlohmann::json& e : j["entries"]) {
    if (!e.is_object()) continue;
    ServerBoardLine line;
    line.rank = e.value("rank", 0);
    line.name = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : "?";
    line.seconds = e.contains("time") && e["time"].is_number() ? e["time"].get<double>() : 0.0;
    line.player = e.contains("player") && e["player"].is_number_integer() ? e["player"].get<int64_t>() : 0;
    // A missing run id becomes 0, which HandleRecord takes to mean that there is no ghost to ask
    // for.
    line.run = e.contains("run") && e["run"].is_number_integer() ? e["run"].get<int64_t>() : 0;
    // A line needs a rank from 1 and a finite time above zero; a missing time was read as 0.0 and
    // so drops the line here.
    if (line.rank > 0 && std::isfinite(line.seconds) && line.seconds > 0.0) lines.push_back(line);
  }
  return lines;
}

// Separates a server that could not answer now from one that gave a verdict. A 404 or 422 is a
// verdict and ends the request; 0, 429 and 503 mean the same request may work later.
bool Retryable(int status) {
  return status == 0 || status == 429 || status >= 500;
}

// The digits of `text` from `at`, `n` of them, as a number; -1 if they are not all digits.
int Number(std::string_view text, size_t at, size_t n) {
  int v = 0;
  const char* first = text.data() + at;
  // from_chars takes a minus sign, so "-5" gives -5; the range checks in HttpDate refuse negative
  // results as they do -1.
  const auto [end, ec] = std::from_chars(first, first + n, v);
  return ec == std::errc() && end == first + n ? v : -1;
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", always 29 characters), read
// without the locale.
std::optional<int64_t> HttpDate(std::string_view t) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The length is tested first, which keeps the fixed positions below inside the text. The day of
  // the week is not compared with the date.
  if (t.size() != 29 || t.substr(3, 2) != ", " || t[7] != ' ' || t[11] != ' ' || t[16] != ' ' ||
      t[19] != ':' || t[22] != ':' || t.substr(25) != " GMT")
    return std::nullopt;
  std::tm tm{};
  // Stays -1 when no month name matches, which the range check below catches.
  tm.tm_mon = -1;
  for (int m = 0; m < 12; ++m)
    if (t.substr(8, 3) == kMonths[m]) tm.tm_mon = m;
  tm.tm_mday = Number(t, 5, 2);
  // tm_year counts from 1900, so 1994 becomes 94, and 70 is the first year of the epoch.
  // Unreadable digits give -1901 and are refused.
  tm.tm_year = Number(t, 12, 4) - 1900;
  tm.tm_hour = Number(t, 17, 2);
  tm.tm_min = Number(t, 20, 2);
  tm.tm_sec = Number(t, 23, 2);
  // Second 60 allows for a leap second. Day 31 passes in any month, and timegm carries the excess
  // over: 31 April becomes 1 May.
  if (tm.tm_mon < 0 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_year < 70 || tm.tm_hour < 0 ||
      tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 60)
    return std::nullopt;
  return static_cast<int64_t>(timegm(&tm));
}

}  // namespace

bool ValidPlayerName(std::string_view name, std::string& why) {
  size_t chars = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      why = "a name cannot hold control characters";
      return false;
    }
    // Adds one for each byte that starts a character, so a two-byte letter counts once.
    chars += (c & 0xC0) != 0x80;
  }
  if (chars == 0) {
    why = "a name needs at least one character";
  } else if (chars > 24) {
    why = "a name is at most 24 characters";
  } else if (name.front() == ' ' || name.back() == ' ') {
    why = "a name cannot start or end with a space";
  } else {
    return true;
  }
  return false;
}

std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value, int64_t now) {
  constexpr int64_t kLongest = int64_t{1} << 31;  // seconds; far past any wait that is heeded
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  // Plain digits mean a number of seconds. "-5" does not qualify and is then refused as a date.
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // A number too long for 64 bits is still a (very long) wait.
    if (ec == std::errc::result_out_of_range) seconds = kLongest;
    else if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return std::chrono::seconds(std::min<int64_t>(seconds, kLongest));
  }
  const std::optional<int64_t> date = HttpDate(value);
  if (!date) return std::nullopt;
  // A date already past gives a wait of zero, not a negative one.
  return std::chrono::seconds(std::clamp<int64_t>(*date - now, 0, kLongest));
}

ScoresSync::ScoresSync(GamesStore& store, std::string profileKey, ScoresServerUrl url,
                       std::unique_ptr<ScoresTransport> transport, Options options)
    : store_(store),
      profileKey_(std::move(profileKey)),
      url_(std::move(url)),
      server_(url_.Origin()),
      transport_(std::move(transport)),
      options_(std::move(options)),
      delay_(options_.firstRetry) {
  // The stored registration and the count of waiting runs must be read before the thread starts
  // and Pump can run; runs left from an earlier session are then sent without a new QueueRun.
  registration_ = store_.Registration(server_, profileKey_);
  haveRuns_ = store_.OutgoingRunCount(server_, profileKey_) > 0;
  worker_ = std::thread([this] { Work(); });
  Log::Info("games: scores server ", server_,
            haveRuns_ ? " (runs are waiting to be sent)" : "");
}

ScoresSync::~ScoresSync() {
  {
    // Set under the mutex, so the worker cannot test the flag, miss the change and then sleep
    // through the notify.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The worker may be just starting a request when told to stop: it is
  // cancelled until it has gone, so closing never waits out a timeout.
  for (;;) {
    transport_->Cancel();
    {
      std::lock_guard lock(mutex_);
      // The worker sets this as its last act under the lock, so the join that follows has next to
      // nothing to wait for.
      if (workerDone_) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker_.join();
}

// The worker's loop: wait for a job, send it, leave the answer for Pump. It touches the shared
// slots and the transport, and none of the fields kept for the main thread.
void ScoresSync::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || job_; });
    // Tested before the job, so a request still in the slot at closing is not sent.
    if (stop_) break;
    Request request = std::move(*job_);
    job_.reset();
    // The lock is released while Send blocks; otherwise Pump would stall a frame and the
    // destructor could not set stop_.
    lock.unlock();
    ScoresReply reply =
        transport_->Send(request.method, request.path, request.body, request.token);
    lock.lock();
    // The slot is free here, because Pump hands out no further job until it has taken the last
    // answer. The request travels back with the reply, so Handle knows what was asked.
    answer_ = Answer{std::move(request), std::move(reply)};
  }
  workerDone_ = true;
}

// Builds the whole request body now and stores it as text, so a retry, even in a later session,
// sends the same run with the version it was made with.
void ScoresSync::QueueRun(const std::string& level, float seconds,
                          const std::vector<float>& splits, const std::string& ghost) {
  nlohmann::json s = nlohmann::json::array();
  // A negative split marks a checkpoint without a time and is sent as null: 12.5 and -1 become
  // [12.5, null]. The place is kept, so later splits stay with their checkpoints.
  for (float v : splits) s.push_back(v < 0.0f ? nlohmann::json(nullptr) : nlohmann::json(v));
  // The ghost is raw bytes, which a JSON string cannot carry unless they are valid UTF-8; hence
  // the Base64.
  const nlohmann::json run = {{"level", level},
                              {"time", seconds},
                              {"splits", s},
                              {"version", options_.version},
                              {"ghost", EncodeBase64(ghost)}};
  if (store_.QueueOutgoingRun(server_, profileKey_, level, run.dump()))
    haveRuns_ = true;
  else
    notices_.push_back(Fill(Tr("Your run of %1 could not be kept for the scores server."), {level}));
}

void ScoresSync::WantBoard(const std::string& level) {
  if (std::find(wantTop_.begin(), wantTop_.end(), level) == wantTop_.end())
    wantTop_.push_back(level);
}

void ScoresSync::Rename(const std::string& name) {
  options_.playerName = name;
  // A new name deserves a new try, so an earlier refusal is forgotten. Without this, registration
  // would go on sending no name.
  nameRefused_ = false;
  if (registration_) {
    wantRename_ = name;
  } else {
    // Also lifts the block left by a refused registration, which otherwise lasts as long as this
    // object.
    registerRefused_ = false;
    wantRegister_ = true;
  }
}

void ScoresSync::Check() {
  wantHealth_ = true;
}

void ScoresSync::WantRecord(const std::string& level) {
  const auto it = records_.find(level);
  // A record being fetched or already here is left alone, so asking again costs no request. After
  // None or Failed a fresh entry, in state Loading, replaces the old one.
  if (it != records_.end() && (it->second.state == RecordGhost::State::Loading ||
                               it->second.state == RecordGhost::State::Ready))
    return;
  records_[level] = RecordGhost{};
  wantRecord_.push_back(level);
}

const RecordGhost* ScoresSync::Record(const std::string& level) const {
  const auto it = records_.find(level);
  return it != records_.end() ? &it->second : nullptr;
}

const ServerBoard* ScoresSync::Board(const std::string& level) const {
  const auto it = boards_.find(level);
  // An entry can exist without an answer, for instance after a top request refused with 400, so
  // finding it is not enough.
  return it != boards_.end() && it->second.answered ? &it->second : nullptr;
}

std::optional<int64_t> ScoresSync::player() const {
  return registration_ ? std::optional<int64_t>(registration_->player) : std::nullopt;
}

bool ScoresSync::Asking(const std::string& level) const {
  return std::find(wantTop_.begin(), wantTop_.end(), level) != wantTop_.end() ||
         (busy_ && inFlightLevel_ == level);
}

int ScoresSync::waitingRuns() const {
  return store_.OutgoingRunCount(server_, profileKey_);
}

std::vector<std::string> ScoresSync::TakeNotices() {
  return std::exchange(notices_, {});
}

std::vector<std::string> ScoresSync::TakeUpdatedBoards() {
  return std::exchange(updated_, {});
}

// Order matters here: the last answer is handled before the next request is chosen, because
// handling it can change the registration, the wish lists and the back-off.
void ScoresSync::Pump() {
  std::optional<Answer> answer;
  {
    std::lock_guard lock(mutex_);
    // The answer is moved out under the lock and handled after it is released, so store and JSON
    // work do not hold the mutex.
    answer = std::exchange(answer_, std::nullopt);
  }
  if (answer) {
    busy_ = false;
    Handle(*answer);
  }
  // One back-off time covers every kind of request, so a failed board request also delays runs.
  if (busy_ || std::chrono::steady_clock::now() < nextTry_) return;
  std::optional<Request> next = NextRequest();
  if (!next) return;
  busy_ = true;
  // These two record what is in flight for renaming and Asking, since the request itself is moved
  // to the worker just below.
  renameInFlight_ = next->kind == Kind::Rename;
  inFlightLevel_ = next->kind == Kind::Top || next->kind == Kind::Around ? next->level : "";
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(next);
  }
  wake_.notify_one();
}

// Picks one request by priority: registration, runs, a rename, a health check, records, then
// boards. Apart from haveRuns_ nothing is cleared here; wishes stay listed until their answer is
// handled, so one left in place after a failure is built again on a later call.
std::optional<ScoresSync::Request> ScoresSync::NextRequest() {
  // An install registers once it has a run to send (or a name to take), not
  // to look at a board.
  if (!registration_ && (haveRuns_ || wantRegister_) && !registerRefused_) {
    // After a refused name the body stays empty, which leaves the naming to the server.
    const std::string name = nameRefused_ ? std::string() : ServerName(options_.playerName);
    return Request{Kind::Register, "POST", "/v1/players",
                   name.empty() ? std::string() : nlohmann::json{{"name", name}}.dump(), "", 0, ""};
  }
  if (registration_ && haveRuns_) {
    // The store's id goes along as outboxId, so that Handle can drop exactly this run.
    if (std::optional<OutgoingRun> run = store_.NextOutgoingRun(server_, profileKey_))
      return Request{Kind::PostRun, "POST", "/v1/runs", run->body, registration_->token, run->id,
                     run->level};
    // The store has no more runs. Clearing the flag saves a lookup in every frame until QueueRun
    // sets it again.
    haveRuns_ = false;
  }
  if (registration_ && !wantRename_.empty())
    return Request{Kind::Rename, "PATCH", "/v1/players/" + std::to_string(registration_->player),
                   nlohmann::json{{"name", wantRename_}}.dump(), registration_->token, 0, ""};
  if (wantHealth_) return Request{Kind::Health, "GET", "/v1/health", "", "", 0, ""};
  // A record asked for from the level card: the player waits on it.
  if (!wantRecord_.empty()) {
    const std::string level = wantRecord_.front();
    return Request{Kind::RecordTop, "GET", "/v1/levels/" + level + "/top?n=1", "", "", 0, level};
  }
  if (!wantRecordGhost_.empty()) {
    const std::string level = wantRecordGhost_.front();
    // The run id was put there by the answer to RecordTop, which must come first; HandleRecord
    // lists a level here after storing it.
    return Request{Kind::RecordGhost, "GET",
                   "/v1/runs/" + std::to_string(records_[level].line.run) + "/ghost", "", "", 0,
                   level};
  }
  if (!wantTop_.empty()) {
    const std::string level = wantTop_.front();
    return Request{Kind::Top, "GET",
                   "/v1/levels/" + level + "/top?n=" + std::to_string(options_.topCount), "", "",
                   0, level};
  }
  // Neighbours are looked up by player id, so without a registration a board has just its top
  // list.
  if (registration_ && !wantAround_.empty()) {
    const std::string level = wantAround_.front();
    return Request{Kind::Around, "GET",
                   "/v1/levels/" + level + "/around/" + std::to_string(registration_->player) +
                       "?span=" + std::to_string(options_.span),
                   "", "", 0, level};
  }
  return std::nullopt;
}

// Resets the back-off after any verdict, even a refusal: a server that answers is well enough for
// the next request to go at once.
void ScoresSync::Succeeded() {
  delay_ = options_.firstRetry;
  nextTry_ = {};
}

// Sets when the next request may go and doubles the delay for the failure after it. With the
// default options the waits are 1, 2, 4, 8, 16 and 32 seconds, then 60 each time.
void ScoresSync::Failed(const Answer& answer) {
  // The server's wish can lengthen this wait but not shorten it. With a delay of 4 s, a
  // Retry-After of 120 waits 120 s and one of 1 still waits 4 s; maxRetryAfter caps what is asked.
  std::chrono::milliseconds wait = delay_;
  // A busy server may say how long to stay away (429, 503): never sooner than that.
  if (answer.reply.status == 429 || answer.reply.status == 503)
    if (const auto asked = ParseRetryAfter(answer.reply.retryAfter, std::time(nullptr)))
      wait = std::max(wait, std::min<std::chrono::milliseconds>(*asked, options_.maxRetryAfter));
  nextTry_ = std::chrono::steady_clock::now() + wait;
  Log::Debug("games: the scores server did not take ", answer.request.method, " ",
             answer.request.kind == Kind::PostRun ? "/v1/runs" : answer.request.path, " (",
             Why(answer.reply), "); trying again in ", wait.count(), " ms");
  delay_ = std::min(delay_ * 2, options_.maxRetry);
}

std::chrono::milliseconds ScoresSync::waiting() const {
  const auto left = nextTry_ - std::chrono::steady_clock::now();
  // Rounded up, so 0.4 ms left reads as 1 ms and zero means that the time has really come.
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::ceil<std::chrono::milliseconds>(left));
}

// Applies one answer to the state. Records go to HandleRecord; a retryable failure backs off, and
// anything else is final and handled by kind.
void ScoresSync::Handle(const Answer& answer) {
  const Request& rq = answer.request;
  const ScoresReply& reply = answer.reply;
  connected_ = !Retryable(reply.status);
  // Cleared whatever the answer, so one Check makes one request, not a series of retries.
  if (rq.kind == Kind::Health) wantHealth_ = false;
  // A 4xx matches neither branch; the cases below set the text where they have something to tell.
  if (Retryable(reply.status))
    lastError_ = reply.status ? Why(reply) : "not answering (" + reply.error + ")";
  else if (reply.status < 400)
    lastError_.clear();
  const auto drop = [](std::vector<std::string>& list, const std::string& level) {
    list.erase(std::remove(list.begin(), list.end(), level), list.end());
  };
  if (rq.kind == Kind::RecordTop || rq.kind == Kind::RecordGhost) {
    HandleRecord(answer);
    return;
  }
  if (Retryable(reply.status)) {
    Failed(answer);
    // A board asked for now is no use much later: the screen shows the local one.
    if (rq.kind == Kind::Top) {
      drop(wantTop_, rq.level);
      drop(wantAround_, rq.level);
      // Reported as updated although nothing came, so that whoever shows the level looks again and
      // stops waiting. A run, registration or rename is not dropped here and is tried again after
      // the wait.
      updated_.push_back(rq.level);
    }
    if (rq.kind == Kind::Around) drop(wantAround_, rq.level);
    return;
  }
  Succeeded();
  const bool ok = reply.status >= 200 && reply.status < 300;
  switch (rq.kind) {
    case Kind::Register: {
      const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
      // An answer counts with both an id and a token, since later requests need the pair. A 200
      // lacking either is treated as a refusal.
      if (ok && j.is_object() && j.contains("player") && j["player"].is_number_integer() &&
          j.contains("token") && j["token"].is_string()) {
        registration_ = ScoresRegistration{j["player"].get<int64_t>(), j["token"].get<std::string>()};
        wantRegister_ = false;
        if (j.contains("name") && j["name"].is_string()) serverName_ = j["name"].get<std::string>();
        store_.SaveRegistration(server_, profileKey_, *registration_);
        Log::Info("games: registered on ", server_, " as player ", registration_->player);
      } else if (!nameRefused_ && !rq.body.empty() && reply.status == 422) {
        // The wish to register still stands, so the next request goes out without a name. If that
        // is refused too, the branch below ends the attempts.
        nameRefused_ = true;  // the server names the player instead
        lastError_ = "the server refused the name " + options_.playerName + ": " + Why(reply);
      } else {
        // Stops further registration until Rename is called. Waiting runs stay in the store.
        registerRefused_ = true;
        wantRegister_ = false;
        lastError_ = Why(reply);
        notices_.push_back(
            Fill(Tr("The scores server %1 refused to register you: %2."), {url_.host, Why(reply)}));
      }
      break;
    }
    case Kind::PostRun:
      // Dropped whether taken or refused; a refused run left in the store could be picked and
      // refused over and over.
      store_.DropOutgoingRun(rq.outboxId);
      haveRuns_ = true;  // looked up again on the next request
      if (ok) {
        Log::Info("games: sent the run of ", rq.level, " to ", server_);
        updated_.push_back(rq.level);
        // Fetches the board again if it was asked for before; other boards are not loaded just
        // because a run went out.
        if (boards_.count(rq.level)) WantBoard(rq.level);
      } else {
        Log::Warn("games: the scores server refused the run of ", rq.level, " (", Why(reply),
                  "); it is dropped");
        lastError_ = "refused the run of " + rq.level + ": " + Why(reply);
        notices_.push_back(
            Fill(Tr("The scores server refused your run of %1: %2."), {rq.level, Why(reply)}));
        // Its token is no longer known there: the next run registers anew.
        if (reply.status == 401) {
          store_.ForgetRegistration(server_, profileKey_);
          registration_.reset();
        }
      }
      break;
    case Kind::Top: {
      drop(wantTop_, rq.level);
      ServerBoard& board = boards_[rq.level];
      board.top = ok ? Lines(reply.body) : std::vector<ServerBoardLine>{};
      // A 404 is an answer too: the board is shown as empty. After another refusal Board gives
      // null, even if an older list had come.
      board.answered = ok || reply.status == 404;
      if (board.answered) updated_.push_back(rq.level);
      // Neighbours are asked for once the top list has come, and the level is listed once at most.
      if (ok && registration_ &&
          std::find(wantAround_.begin(), wantAround_.end(), rq.level) == wantAround_.end())
        wantAround_.push_back(rq.level);
      break;
    }
    case Kind::Around:
      drop(wantAround_, rq.level);
      // A refusal empties the neighbours but leaves the top list and its answered flag alone.
      boards_[rq.level].around = ok ? Lines(reply.body) : std::vector<ServerBoardLine>{};
      updated_.push_back(rq.level);
      break;
    case Kind::Rename:
      wantRename_.clear();
      if (ok) {
        const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
        // If the reply does not repeat the name, the one the player asked for is taken as
        // accepted.
        serverName_ = j.is_object() && j.contains("name") && j["name"].is_string()
                          ? j["name"].get<std::string>()
                          : options_.playerName;
      } else {
        lastError_ = "the server refused the name " + options_.playerName + ": " + Why(reply);
        notices_.push_back("The scores server " + url_.host + " refused the name " +
                           options_.playerName + ": " + Why(reply) + ".");
        if (reply.status == 401) {
          store_.ForgetRegistration(server_, profileKey_);
          registration_.reset();
        }
      }
      break;
    case Kind::Health:
      break;  // its status is what counts
    case Kind::RecordTop:
    case Kind::RecordGhost:
      break;  // HandleRecord's
  }
}

// A record's request is not tried again by itself: the card says it failed
// and the player may ask again.
void ScoresSync::HandleRecord(const Answer& answer) {
  const Request& rq = answer.request;
  const ScoresReply& reply = answer.reply;
  const auto drop = [&](std::vector<std::string>& list) {
    list.erase(std::remove(list.begin(), list.end(), rq.level), list.end());
  };
  // Taken off its list before the outcome is known, so no branch below can leave it there to be
  // asked for again.
  drop(rq.kind == Kind::RecordTop ? wantRecord_ : wantRecordGhost_);
  RecordGhost& record = records_[rq.level];
  // Ends the record's loading with a reason. None, a level without a record, is an ordinary result
  // and gives the player no notice; Failed does.
  const auto fail = [&](RecordGhost::State state, std::string why) {
    record.state = state;
    record.error = std::move(why);
    if (state == RecordGhost::State::Failed)
      notices_.push_back("The record of " + rq.level + " could not be loaded from " + url_.host +
                         ": " + record.error + ".");
  };
  if (Retryable(reply.status)) {
    // The record itself is given up, but the back-off still applies to the requests that follow.
    Failed(answer);
    fail(RecordGhost::State::Failed,
         reply.status ? Why(reply) : "the server is not answering (" + reply.error + ")");
    return;
  }
  Succeeded();
  const bool ok = reply.status == 200;
  if (rq.kind == Kind::RecordTop) {
    const std::vector<ServerBoardLine> lines = ok ? Lines(reply.body) : std::vector<ServerBoardLine>{};
    if (reply.status == 404 || (ok && lines.empty())) {
      fail(RecordGhost::State::None, reply.status == 404 ? Why(reply) : "no run yet");
    } else if (!ok || lines.front().run <= 0) {
      // Lines gives 0 for a missing run id, and a ghost cannot be asked for without one.
      fail(RecordGhost::State::Failed, ok ? "the server sent no run" : Why(reply));
    } else {
      // The line must be stored before the level is listed, because NextRequest builds the ghost's
      // path from it.
      record.line = lines.front();
      wantRecordGhost_.push_back(rq.level);
    }
    return;
  }
  if (!ok) {
    fail(RecordGhost::State::Failed, reply.status == 404 ? "the record has no ghost" : Why(reply));
    return;
  }
  // The body is kept byte for byte; unlike the ghost in a posted run, it is not Base64 text inside
  // JSON.
  record.ghost = reply.body;
  record.state = RecordGhost::State::Ready;
  Log::Info("games: the record of ", rq.level, " (", record.line.name, ") came from ", server_);
}

}  // namespace sky
