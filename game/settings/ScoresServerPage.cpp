/*
 * Turns the player's input on the scores server page into profile entries, then has the games
 * service act on them. Toggle and SubmitAddress write the profile first, because ApplyScoresServer
 * reads the choice back from there, and then ask the resulting link to check itself. Finished
 * lines are picked up by polling in Update, which also refreshes the link's state about four times
 * a second. ShowChoice displays what is stored or set on the command line, while ShowState
 * displays what the link reports now. A refused name leaves its message in nameError_, which later
 * refreshes keep showing.
 */
#include "game/settings/ScoresServerPage.h"

#include <chrono>

#include "game/settings/scores_server_setting.h"
#include "platform/local_games_service.h"
#include "platform/profile_store.h"
#include "platform/scores_server_url.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {
namespace {

// Only spaces are cut, not tabs. For "  a b " the first kept index is 2 and the last is 4, so the
// length is 4 - 2 + 1 = 3 and "a b" comes back. A string of nothing but spaces returns early,
// since substr with npos as its start would throw.
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void Say(const sky::Ref<sky::Text>& t, const std::string& text) {
  if (sky::Text* label = t.get()) label->text = text;
}

}  // namespace

void ScoresServerPage::OnEnable() {
  if (sky::ScoresSync* sync = world().localGames().scores()) sync->Check();
  // Cleared before ShowState runs, which would otherwise show the complaint from an earlier visit
  // ahead of anything else.
  nameError_.clear();
  ShowChoice();
  ShowState();
}

void ScoresServerPage::OnDisable() {
  // A line being typed when the page goes keeps what was there before.
  if (sky::TextField* f = address.get()) f->EndEdit(false);
  if (sky::TextField* f = name.get()) f->EndEdit(false);
}

void ScoresServerPage::Update() {
  // TakeSubmitted is asked once per frame for each field, and a finished line is handed to the
  // matching Submit method.
  if (sky::TextField* f = address.get(); f && f->TakeSubmitted()) SubmitAddress();
  if (sky::TextField* f = name.get(); f && f->TakeSubmitted()) SubmitName();
  // The state reads the games file: a few times a second is enough.
  if (world().time().realtimeSinceStartup >= nextState_) ShowState();
}

void ScoresServerPage::Toggle() {
  // A server given on the command line rules the whole run, so the press changes neither the
  // profile nor the link.
  if (settings::commandLineScoresServer) return;
  sky::ProfileStore& prefs = world().store();
  const settings::ScoresServerChoice c = settings::StoredScoresServer(prefs);
  prefs.SetInt(settings::kScoresServerOnKey, c.on ? 0 : 1);
  settings::ApplyScoresServer(world());
  // The link is fetched after the new choice has been applied, and may be null when no server is
  // in use.
  if (sky::ScoresSync* sync = world().localGames().scores()) sync->Check();
  ShowChoice();
  ShowState();
}

void ScoresServerPage::EditAddress() {
  if (sky::TextField* f = address.get(); f && !settings::commandLineScoresServer) f->BeginEdit();
}

void ScoresServerPage::EditName() {
  if (sky::TextField* f = name.get()) f->BeginEdit();
}

// Runs when the address field reports a finished line. The order is check, store, apply, show, so
// a malformed address never reaches the profile.
void ScoresServerPage::SubmitAddress() {
  sky::TextField* f = address.get();
  if (!f || settings::commandLineScoresServer) return;
  const std::string text = Trimmed(f->value());
  std::string error;
  // An empty line skips the parser on purpose: it is the way to have no server at all.
  if (!text.empty() && !sky::ParseScoresServerUrl(text, error)) {
    // Kept in the field to be put right; the profile keeps the last good one.
    Say(addressNote, error);
    // Leaving here skips ShowChoice, which would replace both the typed text and the error note
    // with the stored values.
    return;
  }
  sky::ProfileStore& prefs = world().store();
  prefs.SetString(settings::kScoresServerKey, text);
  // Entering an address also switches sharing on, even if it was off before. Clearing the address
  // leaves the switch as it was.
  if (!text.empty()) prefs.SetInt(settings::kScoresServerOnKey, 1);
  settings::ApplyScoresServer(world());
  if (sky::ScoresSync* sync = world().localGames().scores()) sync->Check();
  ShowChoice();
  ShowState();
}

void ScoresServerPage::SubmitName() {
  sky::TextField* f = name.get();
  if (!f) return;
  const std::string text = f->value();
  // The name is checked exactly as typed, without trimming. On refusal the reason lands in
  // nameError_, and ShowState puts it in the note under the field.
  if (!sky::ValidPlayerName(text, nameError_)) {
    ShowState();
    return;
  }
  nameError_.clear();
  world().store().SetString(settings::kScoresNameKey, text);
  sky::LocalGamesService& games = world().localGames();
  // The default serves links set up later, while Rename tells the one already running, if there is
  // one.
  games.scoresDefaults().playerName = text;
  if (sky::ScoresSync* sync = games.scores()) sync->Rename(text);
  ShowState();
}

// The stored choice in the controls (or this run's --scores-server, which
// the page does not change).
void ScoresServerPage::ShowChoice() {
  const settings::ScoresServerChoice c = settings::StoredScoresServer(world().store());
  const bool fromCommandLine = settings::commandLineScoresServer.has_value();
  // A field being edited is left alone, so a refresh can't overwrite a half-typed line.
  if (sky::TextField* f = address.get(); f && !f->editing())
    f->SetValue(fromCommandLine ? *settings::commandLineScoresServer : c.address);
  if (sky::TextField* f = name.get(); f && !f->editing())
    f->SetValue(c.name.empty() ? world().localGames().userName : c.name);
  // With --scores-server the switch shows whether its address is non-empty, so an empty one reads
  // as OFF whatever the profile says.
  const bool on = fromCommandLine ? !settings::commandLineScoresServer->empty() : c.on;
  Say(onOffText, on ? sky::Tr("ON") : sky::Tr("OFF"));
  if (sky::Button* b = toggleButton.get()) {
    b->interactable = !fromCommandLine;
    // Green when sharing, grey when not.
    if (auto* look = b->gameObject().GetComponent<sky::Image>())
      look->color = on ? glm::vec4(0.184f, 0.749f, 0.443f, 1.0f) : glm::vec4(0.42f, 0.48f, 0.56f, 1.0f);
  }
  if (sky::Button* b = addressButton.get()) b->interactable = !fromCommandLine;
  if (fromCommandLine)
    Say(addressNote, sky::Tr("Set by --scores-server for this run."));
  else if (c.address.empty())
    Say(addressNote, sky::Tr("For example http://scores.example.org:8080"));
  else
    Say(addressNote, c.on ? sky::Tr("Your best runs are shared with this server.")
                          : sky::Tr("Off: your runs stay on this computer."));
}

void ScoresServerPage::ShowState() {
  // Set on every call, including those made straight after a change, so the next timed refresh is
  // always a quarter of a second after the latest one.
  nextState_ = world().time().realtimeSinceStartup + 0.25;
  const sky::ScoresSync* sync = world().localGames().scores();
  // The first matching case wins: a refused name hides everything else, then come no link, a
  // rename under way, the name the server reports, and a player not yet known there.
  if (!nameError_.empty())
    Say(nameNote, nameError_);
  else if (!sync)
    Say(nameNote, sky::Tr("Shown on the server's boards once one is set."));
  else if (sync->renaming())
    Say(nameNote, sky::Tr("Sending the name to the server..."));
  else if (!sync->serverName().empty())
    Say(nameNote, sky::Fill(sky::Tr("The server shows you as %1."), {sync->serverName()}));
  else if (!sync->player())
    Say(nameNote, sky::Tr("The server learns it with your first best run."));
  else
    Say(nameNote, sky::Tr("Press to change the name the server shows."));
  // This test comes after the name note, which has its own wording for a missing link. Everything
  // below may use sync freely.
  if (!sync) {
    Say(state, sky::Tr("Not connected: no scores server is in use."));
    return;
  }
  std::string text;
  const std::string& host = sync->url().host;
  if (sync->connected())
    text = sky::Fill(sky::Tr("Connected to %1."), {host});
  else if (sync->lastError().empty())
    text = sky::Fill(sky::Tr("Connecting to %1..."), {host});
  else
    text = sky::Fill(sky::Tr("%1 is not answering."), {host});
  const int waiting = sync->waitingRuns();
  text += "\n" + sky::TrN("%d run waiting to be sent", "%d runs waiting to be sent",
                          static_cast<unsigned long>(waiting));
  // Milliseconds are rounded up to whole seconds, so 1 to 1000 show as 1 and 1001 shows as 2; a
  // pending try never reads as 0 s. With no runs waiting the hint is left out.
  if (const auto wait = sync->waiting(); waiting > 0 && wait.count() > 0)
    text += sky::Fill(sky::Tr(" (next try in %1 s)"), {std::to_string((wait.count() + 999) / 1000)});
  // The last error is added whenever there is one, even while connected.
  if (!sync->lastError().empty()) text += std::string("\n") + sky::Tr("Last error: ") + sync->lastError();
  // TrN leaves the count to the caller.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(waiting));
  Say(state, text);
}

// The Submit methods are not registered; they are reached through Update alone.
void ScoresServerPage::Describe(sky::ClassInfo<ScoresServerPage>& c) {
  c.field("toggleButton", &ScoresServerPage::toggleButton)
      .field("addressButton", &ScoresServerPage::addressButton)
      .field("onOffText", &ScoresServerPage::onOffText)
      .field("address", &ScoresServerPage::address)
      .field("name", &ScoresServerPage::name)
      .field("addressNote", &ScoresServerPage::addressNote)
      .field("nameNote", &ScoresServerPage::nameNote)
      .field("state", &ScoresServerPage::state)
      .method("Toggle", &ScoresServerPage::Toggle)
      .method("EditAddress", &ScoresServerPage::EditAddress)
      .method("EditName", &ScoresServerPage::EditName);
}

}  // namespace skyramp
