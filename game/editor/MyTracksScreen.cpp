// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/editor/MyTracksScreen.h"

#include <algorithm>

#include "game/editor/Editor.h"
#include "game/helpers.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/session/best_times.h"
#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackCommands.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// Gives three characters for any count: 2 becomes "**-", 0 or less "---", 3 or more "***".
std::string StarsText(int stars) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += i < stars ? "*" : "-";
  return s;
}

// The && keeps Save from running without a folder. Both steps get the same error pointer, so the
// caller has one place to look for the reason.
bool SaveTrack(const TrackFile& file, std::string* error) {
  const std::optional<std::filesystem::path> dir = RunTracksFolder(error);
  return dir && MyTracks(*dir).Save(file, error);
}

}  // namespace

// The order matters because level_ is an index into this list: 0 is "GT1", 14 is "GT15", 15 is
// "IMP1" and 29 is "IMP15". The stepping methods divide by its size, so it must never be empty.
std::vector<std::string> MyTracksScreen::BuiltInLevels() {
  std::vector<std::string> ids;
  for (int i = 1; i <= 15; ++i) ids.push_back("GT" + std::to_string(i));
  for (int i = 1; i <= 15; ++i) ids.push_back("IMP" + std::to_string(i));
  return ids;
}

// The tracks must be loaded before the search below, which turns the remembered id back into an
// index. If no track has that id, picked_ and page_ stay as they are.
void MyTracksScreen::Start() {
  HideBannerOverWorkspace(world());
  Reload();
  // Back from the editor: the track that was open stays picked.
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].id == lastPicked_) {
      picked_ = int(i);
      // With 6 cards on a page, index 8 lands on page 1, the second. The max keeps the division
      // valid when no cards are set.
      page_ = int(i / std::max<size_t>(1, cards.size()));
    }
  SetShown(confirmPanel, false);
  SetShown(renamePanel, false);
  SetShown(sharePanel, false);
  ShowCards();
}

// Watches the name field only while the rename panel is on screen; at other times the field's
// state is ignored.
void MyTracksScreen::Update() {
  sky::TextField* f = nameField.get();
  const sky::GameObject* panel = renamePanel.get();
  if (!f || !panel || !panel->activeInHierarchy()) return;
  // Submission is asked about first, so a field that was submitted and has also stopped editing
  // counts as a keep, not as a cancel.
  if (f->TakeSubmitted())
    KeepName();
  else if (!f->editing())
    CancelName();  // Esc or pad B
}

// Replaces the whole of tracks_, so a pointer got from picked() before this call must not be used
// after it. It keeps the picked index, not the picked id; callers that need the same track call
// PickId afterwards.
void MyTracksScreen::Reload() {
  std::vector<std::string> skipped;
  std::string why;
  if (!RunTracksFolder(&why)) {
    // Without a folder the list is emptied, so picked() returns null and the card actions have
    // nothing to work on.
    tracks_.clear();
    world().notices().Show(std::string(sky::Tr("Your tracks: ")) + why);
    return;
  }
  tracks_ = MyTracks(MyTracks::RunFolder()).Load(&skipped);
  // A bad file stays where it is; the player hears of it once per visit.
  for (const std::string& s : skipped) {
    sky::Log::Warn(s);
    world().notices().Show(std::string(sky::Tr("A track file could not be read: ")) + s);
  }
  // Pulls the index back to the last track when the list got shorter. With no tracks it becomes
  // -1, which means nothing is picked.
  if (picked_ >= int(tracks_.size())) picked_ = int(tracks_.size()) - 1;
}

// Null when the index is outside the list. The pointer goes straight into tracks_ and lasts only
// until the next Reload.
const TrackFile* MyTracksScreen::picked() const {
  return picked_ >= 0 && picked_ < int(tracks_.size()) ? &tracks_[size_t(picked_)] : nullptr;
}

// Redraws everything that depends on tracks_, picked_, page_ and level_. Methods that change one
// of these and stay on the screen call it afterwards.
void MyTracksScreen::ShowCards() {
  const int per = int(cards.size());
  // Rounds up: 13 tracks on 6 cards make (13 + 5) / 6 = 3 pages. An empty list still has one page,
  // so the clamp below has a valid range.
  const int pages = per ? std::max(1, int((tracks_.size() + size_t(per) - 1) / size_t(per))) : 1;
  // This clamp is what lets the page methods step past either end without checking.
  page_ = std::clamp(page_, 0, pages - 1);
  const sky::ProfileStore& store = world().store();
  for (int c = 0; c < per; ++c) {
    sky::GameObject* card = cards[size_t(c)].get();
    if (!card) continue;
    const int i = page_ * per + c;
    const bool shown = i < int(tracks_.size());
    card->SetActive(shown);
    if (!shown) continue;
    const TrackFile& t = tracks_[size_t(i)];
    // Writes into a named child of the card. A card without that child, or whose child has no
    // Text, is left alone.
    auto text = [&](const char* path, const std::string& value) {
      if (sky::Transform* o = card->transform().Find(path))
        if (auto* tx = o->gameObject().GetComponent<sky::Text>()) tx->text = value;
    };
    // The lookup takes the hash of the track's content as well as its id, so the time asked for is
    // tied to the layout as it is now.
    const float best = best::StoredTrackTime(store, t.id, ContentHash(t.track));
    text("Name", t.name);
    // A track without a verified time shows neither time nor stars, whatever the store returned.
    if (!t.verifiedTime) {
      text("Best", sky::Tr("not finished yet"));
      text("Stars", "");
    } else {
      text("Best", best > 0.0f ? sky::Fill(sky::Tr("best %1"), {best::TimeText(best)})
                               : sky::Tr("no best time yet"));
      // A stored time of 0 or less means no best time yet, and then three dashes are shown rather
      // than rating a zero as a very fast run.
      text("Stars", StarsText(best > 0.0f ? StarsForPlayerTrack(t, best) : 0));
    }
    if (sky::Transform* mark = card->transform().Find("Picked"))
      mark->gameObject().SetActive(i == picked_);
  }
  if (sky::Text* t = pageText.get())
    t->text = std::to_string(page_ + 1) + " / " + std::to_string(pages);
  if (sky::Text* t = emptyText.get())
    t->text =
        tracks_.empty() ? sky::Tr("No tracks yet: press NEW to build one, or copy a level") : "";
  if (sky::Text* t = levelText.get()) t->text = BuiltInLevels()[size_t(level_)];
}

// The argument is the slot on the current page, not a track index: slot 1 on page_ 2 with 6 cards
// is track 13. Slots past the end of the list do nothing.
void MyTracksScreen::Pick(int card) {
  const int i = page_ * int(cards.size()) + card;
  if (i < 0 || i >= int(tracks_.size())) return;
  // A second press on the picked card opens it.
  if (i == picked_) return Edit();
  picked_ = i;
  // The id is remembered along with the index because the index may point elsewhere once the list
  // is loaded again.
  lastPicked_ = tracks_[size_t(i)].id;
  ShowCards();
}

// Saves first and opens the editor only if that worked, so the editor starts on a track that
// already has its file. On failure the player stays here with a notice.
void MyTracksScreen::EditNew(TrackFile file) {
  std::string error;
  if (!SaveTrack(file, &error)) {
    world().notices().Show(std::string(sky::Tr("The track could not be saved: ")) + error);
    return;
  }
  // Set before the scene change; the string is static, so the next Start can find the new track by
  // it.
  lastPicked_ = file.id;
  Editor::Open(file, MyTracks::RunFolder());
  world().scenes().Load("Editor");
}

void MyTracksScreen::NewTrack() {
  MyTracks folder = MyTracks(MyTracks::RunFolder());
  // The number is the count plus one: with 4 tracks the new one is "My Track 5".
  const std::string name =
      sky::Fill(sky::Tr("My Track %1"), {std::to_string(tracks_.size() + 1)});
  TrackFile file = folder.NewTrack(name);
  // Puts the one-straight starter layout into the new file, as the editor needs at least one
  // piece.
  file.track = StarterTrack(name);
  EditNew(std::move(file));
}

void MyTracksScreen::Edit() {
  const TrackFile* t = picked();
  if (!t) {
    world().notices().Show(sky::Tr("Pick a track first"));
    return;
  }
  lastPicked_ = t->id;
  Editor::Open(*t, MyTracks::RunFolder());
  world().scenes().Load("Editor");
}

void MyTracksScreen::Copy() {
  const TrackFile* t = picked();
  if (!t) {
    world().notices().Show(sky::Tr("Pick a track first"));
    return;
  }
  // The translated name goes through PlainTextPrefix before it becomes the name of the copy.
  TrackFile copy = MyTracks(MyTracks::RunFolder())
                       .CopyOf(*t, PlainTextPrefix(sky::Fill(sky::Tr("Copy of %1"), {t->name})));
  std::string error;
  if (!SaveTrack(copy, &error)) {
    world().notices().Show(std::string(sky::Tr("The track could not be saved: ")) + error);
    return;
  }
  // From here t is stale, so only copy.id is used. The order is fixed: PickId searches the
  // reloaded list, and ShowCards draws the page PickId chose.
  Reload();
  PickId(copy.id);
  ShowCards();
}

// Also turns to the page that holds the track. An id not in the list leaves the index and page
// unchanged.
void MyTracksScreen::PickId(const std::string& id) {
  lastPicked_ = id;
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].id == id) picked_ = int(i), page_ = int(i / std::max<size_t>(1, cards.size()));
}

// Only asks. The file is removed in ConfirmDelete.
void MyTracksScreen::Delete() {
  const TrackFile* t = picked();
  if (!t) {
    world().notices().Show(sky::Tr("Pick a track first"));
    return;
  }
  if (sky::Text* c = confirmText.get())
    c->text = sky::Fill(sky::Tr("Delete \"%1\"?"), {t->name});
  SetShown(confirmPanel, true);
}

void MyTracksScreen::ConfirmDelete() {
  SetShown(confirmPanel, false);
  // The pick is looked up again, since the confirmation arrives as a separate call.
  const TrackFile* t = picked();
  if (!t) return;
  std::string error;
  if (!MyTracks(MyTracks::RunFolder()).Remove(t->id, &error)) {
    world().notices().Show(std::string(sky::Tr("The track could not be deleted: ")) + error);
    return;
  }
  // Cleared before the reload; otherwise the old index would select whichever track moved into the
  // deleted one's place.
  picked_ = -1;
  lastPicked_.clear();
  Reload();
  ShowCards();
}

void MyTracksScreen::CancelDelete() {
  SetShown(confirmPanel, false);
}

void MyTracksScreen::Play() {
  const TrackFile* t = picked();
  if (!t) {
    world().notices().Show(sky::Tr("Pick a track first"));
    return;
  }
  // A track can be played from here only once it has a verified time.
  if (!t->verifiedTime) {
    world().notices().Show(
        sky::Tr("Finish it first: drive it to the end or VERIFY it in the editor"));
    return;
  }
  Editor::Play(world(), *t);
}

void MyTracksScreen::Rename() {
  const TrackFile* t = picked();
  sky::TextField* f = nameField.get();
  if (!t || !f) {
    world().notices().Show(sky::Tr("Pick a track first"));
    return;
  }
  if (sky::Text* n = renameNote.get())
    n->text = sky::Tr("Type a name of 1 to 40 characters. Enter or A: keep; Esc or B: cancel");
  SetShown(renamePanel, true);
  // The field starts from the current name, so a small correction needs no retyping.
  f->SetValue(t->name);
  f->BeginEdit();
}

// Called from Update when the field is submitted, and also registered as a method for the screen's
// controls.
void MyTracksScreen::KeepName() {
  sky::TextField* f = nameField.get();
  const TrackFile* t = picked();
  if (!f || !t) return CancelName();
  f->EndEdit(true);
  // The result is dropped on purpose: this uses up a pending submission, so the next Update does
  // not keep the name a second time.
  f->TakeSubmitted();
  // Copied because Reload replaces the track t points to, while PickId needs the id after that.
  const std::string id = t->id;
  std::string error;
  if (!MyTracks(MyTracks::RunFolder()).Rename(id, f->value(), &error)) {
    // Kept in the field to be put right; the file keeps the old name.
    if (sky::Text* n = renameNote.get()) n->text = std::string(sky::Tr("Not renamed: ")) + error;
    // Editing must resume here, or the next Update would find the field idle and cancel the
    // rename.
    f->BeginEdit();
    return;
  }
  SetShown(renamePanel, false);
  Reload();
  PickId(id);
  ShowCards();
}

// Ends the edit without submitting. The file was not touched, so no reload is needed.
void MyTracksScreen::CancelName() {
  if (sky::TextField* f = nameField.get()) f->EndEdit(false);
  SetShown(renamePanel, false);
}

void MyTracksScreen::Share() {
  const TrackFile* t = picked();
  if (!t) {
    world().notices().Show(sky::Tr("Pick a track first"));
    return;
  }
  if (sky::Text* s = shareText.get()) {
    // The folder and the file name apart, so a long path breaks between them.
    const std::filesystem::path path = MyTracks(MyTracks::RunFolder()).PathOf(t->id);
    s->text = sky::Fill(sky::Tr("Its file: %1 in the folder %2/\n"
                                "To add it on another computer, copy the file there and run\n"
                                "    %3\n"
                                "or put it in that computer's tracks folder (%4)."),
                        {path.filename().string(), path.parent_path().string(),
                         "skyramp --import-track FILE", "~/.local/share/skyramp/tracks/"});
  }
  if (sky::Text* n = shareNote.get())
    n->text = sky::Tr(
        "EXPORT puts a copy in your documents folder (or your home folder), easy to find and "
        "send.");
  SetShown(sharePanel, true);
}

void MyTracksScreen::Export() {
  const TrackFile* t = picked();
  if (!t) return CloseShare();
  const TrackCommandResult r = ExportCopy(*t, ExportFolder());
  // On success r.message completes "Exported to"; on failure it holds the reason.
  const std::string said =
      r.ok ? std::string(sky::Tr("Exported to ")) + r.message
           : std::string(sky::Tr("The track could not be exported: ")) + r.message;
  if (sky::Text* n = shareNote.get()) n->text = said;
  world().notices().Show(said);
}

void MyTracksScreen::CloseShare() {
  SetShown(sharePanel, false);
}

// May leave page_ at -1 for a moment; ShowCards brings it back to 0.
void MyTracksScreen::PreviousPage() {
  --page_;
  ShowCards();
}

void MyTracksScreen::NextPage() {
  ++page_;
  ShowCards();
}

void MyTracksScreen::PreviousLevel() {
  const int n = int(BuiltInLevels().size());
  // Adding n first keeps the remainder from going negative: from 0 with 30 levels, (0 + 29) % 30 =
  // 29, the last one.
  level_ = (level_ + n - 1) % n;
  ShowCards();
}

void MyTracksScreen::NextLevel() {
  level_ = (level_ + 1) % int(BuiltInLevels().size());
  ShowCards();
}

void MyTracksScreen::CopyLevel() {
  const std::string id = BuiltInLevels()[size_t(level_)];
  const std::optional<std::string> asset = BuiltInTrackAsset(id);
  TrackDescription d;
  std::string error;
  // The path is built and loaded only when the id has an asset, since the test stops at the first
  // failure.
  if (!asset || !LoadTrackFile(world().assets().FullPath(*asset), *asset, d, error)) {
    world().notices().Show(std::string(sky::Tr("The level could not be copied: ")) + error);
    return;
  }
  // Moves the finish to the last piece that is not a gap, the same place the editor puts it at
  // each change.
  PlaceFinish(d);
  EditNew(MyTracks(MyTracks::RunFolder())
              .CopyOf(d, PlainTextPrefix(sky::Fill(sky::Tr("Copy of %1"), {d.name}))));
}

void MyTracksScreen::Back() {
  world().scenes().Load("ModeSelection");
}

// Registers the screen's parts and actions under string names. The loaded list and the pick, page
// and level indices are left out, as they are this object's own state.
void MyTracksScreen::Describe(sky::ClassInfo<MyTracksScreen>& c) {
  c.field("cards", &MyTracksScreen::cards)
      .field("confirmPanel", &MyTracksScreen::confirmPanel)
      .field("confirmText", &MyTracksScreen::confirmText)
      .field("pageText", &MyTracksScreen::pageText)
      .field("levelText", &MyTracksScreen::levelText)
      .field("emptyText", &MyTracksScreen::emptyText)
      .field("renamePanel", &MyTracksScreen::renamePanel)
      .field("sharePanel", &MyTracksScreen::sharePanel)
      .field("nameField", &MyTracksScreen::nameField)
      .field("renameNote", &MyTracksScreen::renameNote)
      .field("shareText", &MyTracksScreen::shareText)
      .field("shareNote", &MyTracksScreen::shareNote)
      .method("Pick", &MyTracksScreen::Pick)
      .method("NewTrack", &MyTracksScreen::NewTrack)
      .method("Edit", &MyTracksScreen::Edit)
      .method("Copy", &MyTracksScreen::Copy)
      .method("Delete", &MyTracksScreen::Delete)
      .method("ConfirmDelete", &MyTracksScreen::ConfirmDelete)
      .method("CancelDelete", &MyTracksScreen::CancelDelete)
      .method("Play", &MyTracksScreen::Play)
      .method("Rename", &MyTracksScreen::Rename)
      .method("KeepName", &MyTracksScreen::KeepName)
      .method("CancelName", &MyTracksScreen::CancelName)
      .method("Share", &MyTracksScreen::Share)
      .method("Export", &MyTracksScreen::Export)
      .method("CloseShare", &MyTracksScreen::CloseShare)
      .method("PreviousPage", &MyTracksScreen::PreviousPage)
      .method("NextPage", &MyTracksScreen::NextPage)
      .method("PreviousLevel", &MyTracksScreen::PreviousLevel)
      .method("NextLevel", &MyTracksScreen::NextLevel)
      .method("CopyLevel", &MyTracksScreen::CopyLevel)
      .method("Back", &MyTracksScreen::Back);
}

}  // namespace skyramp
