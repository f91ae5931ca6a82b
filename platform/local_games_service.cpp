/*
 * Provides sign-in, scores, achievements and their screens from a local store, with an optional
 * scores server beside it. Score and progress reports are queued under the signed-in account, so
 * Authenticate has to succeed first. EndOfFrame does the deferred work: it pumps the server,
 * commits the queued writes, raises pop-ups for new unlocks and runs the callbacks, so nothing is
 * answered unless it keeps being called. The list screens are rebuilt whole for each page turn,
 * and an open leaderboard also when the server sends a new board for it.
 */
#include "platform/local_games_service.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/log.h"
#include "platform/notices.h"
#include "platform/service_panel.h"
#include "platform/translate.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {
namespace {

constexpr glm::vec4 kNavy{0.106f, 0.227f, 0.42f, 1.0f};
constexpr glm::vec4 kRow{0.16f, 0.30f, 0.52f, 1.0f};
constexpr glm::vec4 kOwnRow{1.0f, 0.784f, 0.239f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kDim{0.75f, 0.80f, 0.90f, 1.0f};
constexpr glm::vec4 kLocked{0.62f, 0.66f, 0.74f, 1.0f};
constexpr glm::vec4 kUnlocked{1.0f, 0.886f, 0.478f, 1.0f};

// Buttons of a list screen.
constexpr int kPrevious = 0;
constexpr int kClose = 1;
// The press handlers test for kClose and kNext only, and take any other index as a step back.
constexpr int kNext = 2;

// The day in the computer's own time zone, such as "2001-02-03"; empty when the time cannot be
// converted.
std::string Date(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&t, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string Thousands(int64_t v) {
  // The magnitude as unsigned: the lowest int64 has no positive counterpart.
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

// A name as a leaderboard line shows it: at most `max` characters (UTF-8
// code points), a longer one cut with an ellipsis. Desktop names can be long.
std::string LineName(const std::string& name, size_t max = 22) {
  size_t chars = 0, cut = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Remembers where the last allowed character starts, as the ellipsis will take its place. With
    // max 22, a name of 23 characters keeps its first 21 and gets the ellipsis; one of exactly 22
    // is returned whole.
    if (chars == max - 1) cut = i;
    if (++chars > max) return name.substr(0, cut) + "\u2026";
  }
  return name;
}

// "1:05.37": a time on a server board, minutes and seconds to the hundredth.
std::string RunTime(double seconds) {
  // Rounded once, before splitting, so the carry reaches the minutes: 59.999 becomes 6000
  // hundredths and reads "1:00.00", never "0:60.00".
  const auto hundredths = static_cast<int64_t>(std::llround(seconds * 100.0));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld",
                static_cast<long long>(hundredths / 6000),
                static_cast<long long>(hundredths / 100 % 60),
                static_cast<long long>(hundredths % 100));
  return text;
}

// Rounds up, so with eight rows a page 9 rows take 2 pages. An empty list still has one page,
// which keeps the upper bound of the callers' clamp, pages - 1, from going below zero.
int Pages(size_t rows) {
  return rows == 0 ? 1
                   : static_cast<int>((rows + LocalGamesService::kRowsPerPage - 1) /
                                      LocalGamesService::kRowsPerPage);
}

// The card of a list screen: title, subtitle, page buttons; returns the card.
// `focus`: the page button pressed to get here, which keeps the keyboard and
// pad focus (the other one once it has no page to go to).
GameObject* ListCard(ServicePanel& panel, const std::string& title, const std::string& subtitle,
                     int page, int pages, int focus) {
  GameObject& root = panel.gameObject();
  // As wide as the screen allows, and as tall as it is but for the strips
  // where a banner goes at the top or the bottom (60 units each, and a gap),
  // so no banner lies over the card's buttons on any screen shape.
  GameObject* card = ServicePanel::Box(root, "Card", {0.07f, 0.0f}, {0.93f, 1.0f}, {0.0f, -130.0f});
  auto* bg = card->AddComponent<Image>();
  bg->color = kNavy;
  bg->cornerRadius = 20.0f;
  ServicePanel::Label(*card, "Title", title, {0.04f, 0.88f}, {0.96f, 0.98f}, 38);
  const std::string pageText =
      pages > 1 ? "   " + Fill(Tr("(page %1 of %2)"), {std::to_string(page + 1), std::to_string(pages)})
                : "";
  ServicePanel::Label(*card, "Subtitle", subtitle + pageText, {0.04f, 0.82f}, {0.96f, 0.88f}, 20,
                      "center", kDim);
  if (pages > 1) {
    GameObject* prev =
        panel.AddButton(*card, "Previous", Tr("Previous"), kPrevious, {0.04f, 0.025f}, {0.26f, 0.115f});
    GameObject* next =
        panel.AddButton(*card, "Next", Tr("Next"), kNext, {0.74f, 0.025f}, {0.96f, 0.115f});
    Button* p = prev->GetComponent<Button>();
    Button* n = next->GetComponent<Button>();
    p->interactable = page > 0;
    n->interactable = page + 1 < pages;
    // A freshly opened screen passes -1 and sets no first focus here. After Next leads to the last
    // page, Next is off and Previous takes the focus. With more than one page at least one of the
    // two can be pressed.
    if (focus == kNext || focus == kPrevious) {
      Button* pressed = focus == kNext ? n : p;
      (pressed->interactable ? pressed : focus == kNext ? p : n)->firstFocus = true;
    }
  }
  panel.AddButton(*card, "Close", Tr("Close"), kClose, {0.38f, 0.025f}, {0.62f, 0.115f});
  return card;
}

// The rect of list row `i` (0..7) inside the card.
std::pair<glm::vec2, glm::vec2> RowRect(int i) {
  // Rows go down from the top in fractions of the card: row 0 spans 0.72 to 0.80 and row 7 spans
  // 0.125 to 0.205, just above the page buttons, which end at 0.115. A taller row or another row
  // would run into them.
  const float top = 0.80f, height = 0.08f, gap = 0.005f;
  const float hi = top - static_cast<float>(i) * (height + gap);
  return {{0.04f, hi - height}, {0.96f, hi}};
}

// One leaderboard row: rank, name (the player's own marked and lit) and score.
void BoardRow(GameObject& card, int i, int rank, const std::string& name, const std::string& score,
              bool own) {
  const auto [lo, hi] = RowRect(i);
  GameObject* row = ServicePanel::Box(card, "Row" + std::to_string(i + 1), lo, hi);
  auto* bg = row->AddComponent<Image>();
  bg->color = own ? kOwnRow : kRow;
  bg->cornerRadius = 10.0f;
  bg->raycastTarget = false;
  const glm::vec4 ink = own ? kNavy : kWhite;
  ServicePanel::Label(*row, "Rank", std::to_string(rank), {0.02f, 0.0f}, {0.1f, 1.0f}, 24, "center",
                      ink);
  // The name is shortened before the mark is added, so a long name does not cost the player the
  // "(you)".
  ServicePanel::Label(*row, "Name", own ? Fill(Tr("%1  (you)"), {LineName(name)}) : LineName(name),
                      {0.12f, 0.0f}, {0.7f, 1.0f}, 22, "left", ink);
  ServicePanel::Label(*row, "Score", score, {0.7f, 0.0f}, {0.97f, 1.0f}, 24, "right", ink);
}

}  // namespace

// A null store is replaced by one in memory, so the other methods use store_ without testing it.
LocalGamesService::LocalGamesService(World& world, std::unique_ptr<GamesStore> store,
                                     std::string profileKey)
    : world_(world),
      store_(store ? std::move(store) : GamesStore::InMemory()),
      profileKey_(std::move(profileKey)) {}

// Stores what was queued since the last EndOfFrame. The outcomes are dropped, so callbacks still
// waiting are not run.
LocalGamesService::~LocalGamesService() {
  store_->Commit();
}

std::string LocalGamesService::DesktopUserName() {
  if (const passwd* pw = ::getpwuid(::getuid())) {
    std::string full = pw->pw_gecos ? pw->pw_gecos : "";
    // The field may hold more after the name, separated by commas: "Player One,Room 4" gives
    // "Player One". Without a comma, find returns npos and the whole field is kept. If it is
    // empty, the login name, then USER, then a fixed word is used, so the result is never empty.
    full = full.substr(0, full.find(','));
    if (!full.empty()) return full;
    if (pw->pw_name && pw->pw_name[0]) return pw->pw_name;
  }
  if (const char* user = std::getenv("USER"); user && user[0]) return user;
  return "Player";
}

// The result is never given from inside this call; it waits in ready_ for EndOfFrame. Asking again
// when already signed in succeeds without touching the store. The signInFails test comes before
// that, so it refuses a signed-in player's new request too, though user_ stays as it was.
void LocalGamesService::Authenticate(Done done) {
  bool ok = false;
  if (!active_) {
    Log::Warn("games: sign-in asked before the service was activated");
  } else if (signInFails) {
    Log::Debug("games: sign-in refused (the sign-in is set to fail)");
  } else if (user_.authenticated) {
    ok = true;
  } else if (auto account = store_->AccountFor(profileKey_, userName)) {
    user_ = {account->id, account->name, true};
    ok = true;
    Log::Debug("games: signed in as ", user_.displayName);
  } else {
    Log::Error("games: sign-in failed: the account cannot be read or made");
  }
  if (done) ready_.push_back({std::move(done), ok});
}

void LocalGamesService::ReportScore(int64_t score, const std::string& leaderboardId, Done done) {
  if (!user_.authenticated || leaderboardId.empty()) {
    if (done) ready_.push_back({std::move(done), false});
    return;
  }
  store_->QueueScore(user_.id, leaderboardId, score);
  // Pushed even when `done` is empty. EndOfFrame matches outcomes to callbacks by position, so a
  // skipped entry would hand later results to the wrong caller.
  writeCallbacks_.push_back(std::move(done));
}

void LocalGamesService::ReportBestRun(const std::string& level, float seconds,
                                      const std::vector<float>& splits, const std::string& ghost) {
  // Goes to the scores server alone and needs no sign-in. Without a server, or with an empty level
  // or a time that is NaN, infinite, zero or negative, the run is dropped without notice to the
  // caller.
  if (scores_ && !level.empty() && std::isfinite(seconds) && seconds > 0.0f)
    scores_->QueueRun(level, seconds, splits, ghost);
}

void LocalGamesService::ConnectScoresServer(const ScoresServerUrl& url,
                                            std::unique_ptr<ScoresTransport> transport,
                                            ScoresSync::Options options) {
  // The old connection is destroyed before the new one is made. With the assignment alone, both
  // would exist for a moment over the same store.
  scores_.reset();
  scores_ = std::make_unique<ScoresSync>(*store_, profileKey_, url, std::move(transport),
                                         std::move(options));
}

void LocalGamesService::SetScoresTransport(ScoresTransportFactory factory,
                                           ScoresSync::Options defaults) {
  // Only kept here; UseScoresServer calls the factory when it has to open a connection.
  scoresFactory_ = std::move(factory);
  scoresDefaults_ = std::move(defaults);
}

// An empty address turns the server off and counts as success. On a failure `error` is set and the
// connection in use, if there is one, stays.
bool LocalGamesService::UseScoresServer(const std::string& address, std::string& error) {
  if (address.empty()) {
    scores_.reset();
    return true;
  }
  const std::optional<ScoresServerUrl> url = ParseScoresServerUrl(address, error);
  if (!url) return false;
  // The same origin keeps the running connection and whatever it holds, so setting the address
  // again costs nothing.
  if (scores_ && scores_->url().Origin() == url->Origin()) return true;
  if (!scoresFactory_) {
    error = "this build cannot reach a scores server (it has no HTTP client)";
    return false;
  }
  ConnectScoresServer(*url, scoresFactory_(*url), scoresDefaults_);
  return true;
}

void LocalGamesService::PumpScores() {
  if (!scores_) return;
  scores_->Pump();
  for (const std::string& text : scores_->TakeNotices()) world_.notices().Show(text, 6.0f);
  // Only a board that is on screen is rebuilt, on the page the player was viewing; the build
  // clamps that page if the new board is shorter.
  for (const std::string& level : scores_->TakeUpdatedBoards())
    if (leaderboard_.get() && level == leaderboardId_)
      BuildLeaderboard(leaderboardId_, leaderboardPage_);
}

void LocalGamesService::ReportProgress(const std::string& achievementId, double progress,
                                       Done done) {
  if (!user_.authenticated || achievementId.empty()) {
    if (done) ready_.push_back({std::move(done), false});
    return;
  }
  // Shares the queue of callbacks with ReportScore, so each write queued in the store must add
  // exactly one entry there.
  store_->QueueProgress(user_.id, achievementId, progress);
  writeCallbacks_.push_back(std::move(done));
}

void LocalGamesService::DefineAchievements(std::vector<AchievementInfo> achievements) {
  achievements_ = std::move(achievements);
}

// The pointer leads into achievements_, so it is no longer valid after DefineAchievements replaces
// the list. Null when the id is not defined.
const AchievementInfo* LocalGamesService::Definition(const std::string& id) const {
  for (const AchievementInfo& a : achievements_)
    if (a.id == id) return &a;
  return nullptr;
}

// The commit comes before the callbacks run, so a write stored in this frame is also answered in
// this frame.
void LocalGamesService::EndOfFrame() {
  PumpScores();
  if (store_->HasPendingWrites()) {
    const std::vector<GamesStore::Outcome> outcomes = store_->Commit();
    // An empty answer is a failed commit: the writes stay queued, and so do
    // their callbacks, until a later frame stores them.
    if (!outcomes.empty()) {
      // The list is emptied as a whole once the commit has answered, which leaves it in step with
      // the store's queue for the next reports.
      std::vector<Done> callbacks = std::exchange(writeCallbacks_, {});
      for (size_t i = 0; i < outcomes.size(); ++i) {
        const GamesStore::Outcome& o = outcomes[i];
        if (o.newlyUnlocked) {
          const AchievementInfo* def = Definition(o.id);
          // An unlock without a definition is still announced, with its id as the name.
          ShowPopup(def ? *def : AchievementInfo{o.id, o.id, ""});
        }
        if (i < callbacks.size() && callbacks[i]) ready_.push_back({std::move(callbacks[i]), o.ok});
      }
    }
  }
  // Taken out of the member before running. A callback may ask for something new, which adds to
  // ready_; that would upset a loop over ready_ itself, and this way the new answer waits for the
  // next call.
  for (Callback& c : std::exchange(ready_, {})) c.done(c.ok);
}

ServicePanel* LocalGamesService::leaderboardPanel() const {
  return leaderboard_.get();
}
ServicePanel* LocalGamesService::achievementsPanel() const {
  return achievementsScreen_.get();
}
ServicePanel* LocalGamesService::popup() const {
  return popup_.get();
}

void LocalGamesService::ShowLeaderboardUI(const std::string& leaderboardId) {
  // A scores server's boards need no sign-in here: the install is its account there.
  if (!user_.authenticated && !scores_) {
    Log::Debug("games: the leaderboard needs a sign-in");
    return;
  }
  // Asks for the board but does not wait: the screen opens at once with what is known, and
  // PumpScores rebuilds it when the board arrives.
  if (scores_) scores_->WantBoard(leaderboardId);
  pageFocus_ = -1;
  BuildLeaderboard(leaderboardId, 0);
}

void LocalGamesService::BuildLeaderboard(const std::string& leaderboardId, int page) {
  if (ServicePanel* old = leaderboard_.get()) {
    // The old panel is being replaced and not dismissed by the player, so its close handler is
    // taken off before Close.
    old->onClose = nullptr;
    old->Close();
  }
  ServicePanel* panel =
      ServicePanel::Create(world_, "GamesLeaderboard", ServicePanel::kScreenLayer, true);
  leaderboard_ = Ref<ServicePanel>(panel);
  leaderboardId_ = leaderboardId;
  leaderboardPage_ = 0;
  // The server's board takes precedence once there is one. Otherwise the same panel is filled from
  // the local store below.
  if (BuildServerLeaderboard(*panel, leaderboardId, page)) return;
  const std::vector<LeaderboardLine> lines = store_->Leaderboard(leaderboardId);
  const int pages = Pages(lines.size());
  // The page buttons and rebuilds pass a wanted page, which the list may no longer have; it is
  // clamped before anything is drawn from it.
  page = std::clamp(page, 0, pages - 1);
  leaderboardPage_ = page;
  std::string subtitle = Tr("Best scores on this computer");
  if (scores_)
    subtitle = Fill(scores_->Asking(leaderboardId) ? Tr("This computer's scores (%1 is asked)")
                                                   : Tr("This computer's scores (%1 has not answered)"),
                    {scores_->url().host});
  // When the player is on the list, the rank replaces the earlier subtitle, including the one
  // about the server.
  for (const LeaderboardLine& l : lines)
    if (l.accountId == user_.id)
      subtitle = Fill(Tr("Your rank: %1 of %2"), {std::to_string(l.rank), std::to_string(lines.size())});
  GameObject* card = ListCard(*panel, Tr("LEADERBOARD"), subtitle, page, pages, pageFocus_);
  if (lines.empty())
    ServicePanel::Label(*card, "Empty", Tr("No scores yet: finish a level to post one."), {0.04f, 0.4f},
                        {0.96f, 0.6f}, 24);
  for (int i = 0; i < kRowsPerPage; ++i) {
    // The index over the whole list: with eight rows a page, row 2 of page 1 is entry 10. The last
    // page stops early when the entries run out.
    const size_t at = static_cast<size_t>(page * kRowsPerPage + i);
    if (at >= lines.size()) break;
    const LeaderboardLine& l = lines[at];
    BoardRow(*card, i, l.rank, l.name, Thousands(l.score), l.accountId == user_.id);
  }
  // The page is captured by value after clamping, so Next and Previous count from the page really
  // shown.
  panel->onPress = [this, leaderboardId, page](int index) {
    if (index == kClose) {
      if (ServicePanel* p = leaderboard_.get()) p->Close();
    } else {
      pageFocus_ = index;
      BuildLeaderboard(leaderboardId, page + (index == kNext ? 1 : -1));
    }
  };
}

// The scores server's board of a level: its top, then the player's
// neighbours when the player is further down, eight rows a page. False
// before it has answered.
bool LocalGamesService::BuildServerLeaderboard(ServicePanel& panel,
                                               const std::string& leaderboardId, int page) {
  const ServerBoard* board = scores_ ? scores_->Board(leaderboardId) : nullptr;
  // Returns before anything is added to the panel, so the caller can go on to fill it with the
  // local scores.
  if (!board) return false;
  const std::optional<int64_t> me = scores_->player();
  // While the server connection has no player id, no line counts as the player's own.
  const auto mine = [&](const ServerBoardLine& l) { return me && l.player == *me; };
  std::vector<ServerBoardLine> rows = board->top;
  // The neighbours are added only when the top does not already show the player. Lines are
  // compared by run, so one that is in both lists appears once: a top ending in run 10 with
  // neighbours 10, 11 and 12 gains only 11 and 12.
  if (std::none_of(rows.begin(), rows.end(), mine))
    for (const ServerBoardLine& l : board->around)
      if (std::none_of(rows.begin(), rows.end(),
                       [&](const ServerBoardLine& r) { return r.run == l.run; }))
        rows.push_back(l);
  const int pages = Pages(rows.size());
  page = std::clamp(page, 0, pages - 1);
  leaderboardPage_ = page;
  std::string subtitle = Fill(Tr("%1 on %2"), {leaderboardId, scores_->url().host});
  for (const ServerBoardLine& l : rows)
    if (mine(l)) subtitle += Fill(Tr(": your rank %1"), {std::to_string(l.rank)});
  GameObject* card = ListCard(panel, Tr("LEADERBOARD"), subtitle, page, pages, pageFocus_);
  if (rows.empty())
    ServicePanel::Label(*card, "Empty", Tr("No runs on the server yet: finish the level to post one."),
                        {0.04f, 0.4f}, {0.96f, 0.6f}, 24);
  for (int i = 0; i < kRowsPerPage; ++i) {
    const size_t at = static_cast<size_t>(page * kRowsPerPage + i);
    if (at >= rows.size()) break;
    const ServerBoardLine& l = rows[at];
    BoardRow(*card, i, l.rank, l.name, RunTime(l.seconds), mine(l));
  }
  panel.onPress = [this, leaderboardId, page](int index) {
    if (index == kClose) {
      if (ServicePanel* p = leaderboard_.get()) p->Close();
    } else {
      pageFocus_ = index;
      BuildLeaderboard(leaderboardId, page + (index == kNext ? 1 : -1));
    }
  };
  return true;
}

void LocalGamesService::ShowAchievementsUI() {
  // Achievements come from the local store alone, so unlike the leaderboard this screen needs the
  // sign-in even with a scores server.
  if (!user_.authenticated) {
    Log::Debug("games: the achievements need a sign-in");
    return;
  }
  pageFocus_ = -1;
  BuildAchievements(0);
}

void LocalGamesService::BuildAchievements(int page) {
  if (ServicePanel* old = achievementsScreen_.get()) {
    old->onClose = nullptr;
    old->Close();
  }
  const std::vector<AchievementState> states = store_->Achievements(user_.id);
  // The pointer leads into `states`, which lives until the end of this method. Null means the
  // store has no entry for the achievement, which is shown as locked without a percentage.
  const auto stateOf = [&](const std::string& id) -> const AchievementState* {
    for (const AchievementState& s : states)
      if (s.id == id) return &s;
    return nullptr;
  };
  // Counted over the defined achievements, not over the stored states, so an unlock whose
  // definition is gone cannot push the count above the total.
  int unlocked = 0;
  for (const AchievementInfo& a : achievements_)
    if (const AchievementState* s = stateOf(a.id); s && s->unlockedAt) ++unlocked;
  const int pages = Pages(achievements_.size());
  page = std::clamp(page, 0, pages - 1);
  ServicePanel* panel =
      ServicePanel::Create(world_, "GamesAchievements", ServicePanel::kScreenLayer, true);
  achievementsScreen_ = Ref<ServicePanel>(panel);
  GameObject* card = ListCard(
      *panel, Tr("ACHIEVEMENTS"),
      Fill(Tr("%1 of %2 unlocked"), {std::to_string(unlocked), std::to_string(achievements_.size())}), page,
      pages, pageFocus_);
  for (int i = 0; i < kRowsPerPage; ++i) {
    const size_t at = static_cast<size_t>(page * kRowsPerPage + i);
    if (at >= achievements_.size()) break;
    const AchievementInfo& a = achievements_[at];
    const AchievementState* s = stateOf(a.id);
    const bool done = s && s->unlockedAt;
    const auto [lo, hi] = RowRect(i);
    // Numbered through the whole list, so with eight rows a page the second one starts at "Row9".
    // The leaderboard rows start again at "Row1" on each page.
    GameObject* row = ServicePanel::Box(*card, "Row" + std::to_string(at + 1), lo, hi);
    auto* bg = row->AddComponent<Image>();
    bg->color = kRow;
    bg->cornerRadius = 10.0f;
    bg->raycastTarget = false;
    // The name takes a little more than half the row: its letters are the larger.
    ServicePanel::Label(*row, "Name", Tr(a.name.c_str()), {0.02f, 0.46f}, {0.7f, 0.99f}, 20, "left",
                        done ? kUnlocked : kWhite);
    ServicePanel::Label(*row, "Description", Tr(a.description.c_str()), {0.02f, 0.02f}, {0.7f, 0.46f}, 15,
                        "left", kDim);
    // Progress is cut to a whole number and not rounded, so 99.6 reads as 99% while still locked.
    // The percentage is left out when there is no progress.
    std::string status = Tr("Locked");
    if (done)
      status = Fill(Tr("Unlocked %1"), {Date(*s->unlockedAt)});
    else if (s && s->progress > 0.0)
      status = Fill(Tr("Locked (%1%)"), {std::to_string(static_cast<int>(s->progress))});
    ServicePanel::Label(*row, "Status", status, {0.7f, 0.0f}, {0.98f, 1.0f}, 18, "right",
                        done ? kUnlocked : kLocked);
  }
  panel->onPress = [this, page](int index) {
    if (index == kClose) {
      if (ServicePanel* p = achievementsScreen_.get()) p->Close();
    } else {
      pageFocus_ = index;
      BuildAchievements(page + (index == kNext ? 1 : -1));
    }
  };
}

void LocalGamesService::ShowPopup(const AchievementInfo& achievement) {
  // One pop-up at a time: when several achievements unlock in one commit, each replaces the one
  // before, and the last stays.
  if (ServicePanel* old = popup_.get()) old->Close();
  ServicePanel* panel =
      ServicePanel::Create(world_, "GamesPopup", ServicePanel::kPopupLayer, false);
  panel->lifetime = 3.5f;
  popup_ = Ref<ServicePanel>(panel);
  const bool bottom = popupGravity_ == kPopupBottom;
  // Both anchors are the same point, the middle of the top or bottom edge, so the card keeps its
  // fixed size on every screen shape.
  GameObject* card = ServicePanel::Box(panel->gameObject(), "Card", {0.5f, bottom ? 0.0f : 1.0f},
                                       {0.5f, bottom ? 0.0f : 1.0f}, {520.0f, 86.0f});
  auto* rect = card->GetComponent<Rect>();
  // The pivot sits on the same edge as the anchor, which makes the offset below the gap between
  // card and screen edge: 24 units up from the bottom, or 24 down from the top.
  rect->pivot = {0.5f, bottom ? 0.0f : 1.0f};
  rect->anchoredPosition = {0.0f, bottom ? 24.0f : -24.0f};
  auto* bg = card->AddComponent<Image>();
  bg->color = kNavy;
  bg->cornerRadius = 16.0f;
  bg->raycastTarget = false;
  ServicePanel::Label(*card, "Heading", Tr("Achievement unlocked"), {0.04f, 0.55f}, {0.96f, 0.95f}, 18,
                      "center", kUnlocked);
  ServicePanel::Label(*card, "Name", Tr(achievement.name.c_str()), {0.04f, 0.06f}, {0.96f, 0.55f}, 24);
}

}  // namespace sky
