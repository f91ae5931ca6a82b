// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "game/editor/EditorDrive.h"
#include "game/editor/StarTimes.h"
#include "game/monetisation/AdManager.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/tracks/LowPoly.h"
#include "game/tracks/MyTracks.h"
#include "game/tracks/TrackBuilder.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/color_text.h"
#include "platform/input.h"
#include "platform/input_events.h"
#include "platform/input_router.h"
#include "platform/key_names.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// Runs the track editor screen on top of one process-wide editing session, held here so that it
// outlives the Editor component and its scene. A key or button calls an edit on the session's
// TrackEditor; the result goes through Edited, which saves, and then Rebuild, which makes the 3D
// view, the marker, the camera's target and the texts anew. Selecting a piece skips the save and
// goes straight to Rebuild. A recorded time belongs to a content hash, so it counts only while the
// track still has that content. Start needs a session, and takes in the outcome of a drive before
// it first builds the view.
std::unique_ptr<EditingSession>& Current() {
  static std::unique_ptr<EditingSession> session;
  return session;
}

constexpr float kMinDistance = 20.0f, kMaxDistance = 600.0f;
// A ratio rather than a length, so a step feels alike near and far: from 90 m one step in gives 75
// m and one step out gives 108 m.
constexpr float kZoomStep = 1.2f;
constexpr float kTurnStep = 15.0f;    // degrees a press of a turn key or button
constexpr float kDragDegrees = 0.3f;  // per pixel of drag
// Measured against the summed sideways and vertical movement: 3 pixels across and 2 up make 5,
// which still picks.
constexpr float kClickSlop = 6.0f;    // pixels a click may move and still pick
constexpr float kFollow = 8.0f;       // how fast the camera's aim follows the selection, 1/s
// Shown through TrC in this context ("MEDIUM" is also a quality setting).
constexpr const char* kSizeContext = "track piece size";
// In the order of the session's `size`, which indexes this table. The context is spelt out in each
// entry and must stay the same text as kSizeContext, which ShowTexts looks the names up with.
constexpr const char* kSizeNames[kPieceSizes] = {sky::TrLaterC("track piece size", "SHORT"),
                                                 sky::TrLaterC("track piece size", "MEDIUM"),
                                                 sky::TrLaterC("track piece size", "LONG")};

// The editor's keys by their physical place (USB HID numbers); their badges
// name them as the player's keyboard labels them (NameKeyBadges).
enum Keys : int {
  // ReadKeys adds the piece kind to this code, so kind 3 answers to code 33, the key marked 4.
  kKey1 = 30,  // 1 .. 7 are 30 .. 36
  kKeyX = 27,
  kKeyC = 6,
  kKeyDelete = 76,
  kKeyComma = 54,
  kKeyPeriod = 55,
  kKeyLeftBracket = 47,
  kKeyRightBracket = 48,
  kKeyG = 10,
  kKeyN = 17,
  kKeyK = 14,
  kKeyP = 19,
  kKeyZ = 29,
  kKeyY = 28,
  kKeyQ = 20,
  kKeyE = 8,
  kKeyMinus = 45,
  kKeyEquals = 46,
  kKeypadMinus = 86,
  kKeypadPlus = 87,
  kKeyT = 23,
  kKeyV = 25,
};

// The rotation that points local +z from `from` to `to` with y kept up. The two points must
// differ, or the normalised direction is not a number; the camera's minimum distance sees to that.
glm::quat LookAt(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 f = glm::normalize(to - from);
  glm::vec3 r = glm::cross(glm::vec3(0, 1, 0), f);
  // Looking straight up or down leaves no sideways direction to derive (the cross product
  // vanishes), so the x axis stands in.
  r = glm::dot(r, r) < 1e-8f ? glm::vec3(1, 0, 0) : glm::normalize(r);
  return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

std::shared_ptr<sky::Mesh> MarkerMesh() {
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 gold = sky::HexColor("#FFC83D"), dark = sky::HexColor("#1B3A6B");
  // A post with a flag, standing over the selected piece's start.
  lowpoly::Box(*m, {0, 4.0f, 0}, {0.4f, 8.0f, 0.4f}, dark);
  lowpoly::Box(*m, {0, 8.6f, 0}, {2.4f, 1.6f, 2.4f}, gold);
  return m;
}

}  // namespace

// An empty run folder is the sign of a profile held in memory. `why` may be null when the caller
// has no use for the message.
std::optional<std::filesystem::path> RunTracksFolder(std::string* why) {
  const std::filesystem::path& dir = MyTracks::RunFolder();
  if (!dir.empty()) return dir;
  if (why) *why = sky::Tr("this profile is kept in memory, so its tracks cannot be saved");
  return std::nullopt;
}

// Compares content instead of keeping a "changed" flag, so undoing back to the track that was
// driven makes its time count again. KeepName changes only the file header, not the editor's
// track, so a rename leaves the time standing.
std::optional<float> EditingSession::proved() const {
  if (!editor || !verifiedTime || ContentHash(editor->track()) != verifiedHash) return std::nullopt;
  return verifiedTime;
}

// Writes a copy put together from the session's header and the editor's track; the editor itself
// is not touched. saveError is cleared first, so an old failure is not reported after a later
// success.
bool EditingSession::Save() {
  TrackFile out = file;
  out.track = editor->track();
  out.track.name = file.name;
  // A time from before the last change is left out of the file, though the session still holds it
  // in case an undo brings that track back.
  out.verifiedTime = proved();
  saveError.clear();
  if (folder.empty()) {
    // Called for its message alone; the session has no folder to save in.
    RunTracksFolder(&saveError);
    return false;
  }
  if (MyTracks(folder).Save(out, &saveError)) return true;
  sky::Log::Error("Editor: ", saveError);
  return false;
}

// With 41.0 s on record, a 43.5 s run of the same track changes nothing. After an edit the hash
// differs, and 43.5 s replaces the record even though it is slower.
void EditingSession::Finished(float seconds) {
  const std::string hash = ContentHash(editor->track());
  if (verifiedTime && verifiedHash == hash && *verifiedTime <= seconds) return;
  verifiedTime = seconds;
  verifiedHash = hash;
  Save();
}

// Borrowed from Current(): Open and Close destroy the session, so the pointer must not be kept
// past either.
EditingSession* Editor::session() {
  return Current().get();
}

// Replaces any open session along with its undo history and camera. The new one is complete before
// the old one goes, so `file` may belong to the session being replaced.
void Editor::Open(const TrackFile& file, std::filesystem::path folder) {
  auto s = std::make_unique<EditingSession>();
  s->file = file;
  s->folder = std::move(folder);
  s->editor = std::make_unique<TrackEditor>(file.track);
  s->verifiedTime = file.verifiedTime;
  // Hashing the track as it was read ties the file's time to exactly this content, until the first
  // edit.
  s->verifiedHash = ContentHash(file.track);
  Current() = std::move(s);
}

void Editor::Close() {
  Current().reset();
}

void HideBannerOverWorkspace(sky::World& world) {
  if (AdManager* ads = AdManager::Instance(world).get()) ads->HideBanner();
}

// The order matters: the session must exist before anything reads it, the marker before Rebuild
// positions it, and a drive's result must be taken in before Rebuild so that ShowTexts shows its
// time and message.
void Editor::Start() {
  HideBannerOverWorkspace(world());
  NameKeyBadges();
  if (!session()) {
    // Reached without a track (a harness jump straight here): a new one, saved like any other.
    MyTracks folder(MyTracks::RunFolder());
    TrackFile file = folder.NewTrack(sky::Tr("My Track"));
    file.track = StarterTrack(file.name);
    Open(file, MyTracks::RunFolder());
    session()->Save();
  }
  if (sky::GameObject* v = view.get()) {
    sky::GameObject* m = world().CreateObject("Marker", gameObject().scene());
    // Under the view but outside "Built", so the marker lives on when Rebuild replaces the track.
    m->transform().SetParent(&v->transform(), false);
    m->AddComponent<sky::MeshRenderer>()->mesh = MarkerMesh();
    marker_ = m;
  }
  // Back from a drive: a finish from the start on the track as it is proves it.
  EditingSession* s = session();
  // Both the id and the hash must match: a finish on another track, or on this one before a
  // change, proves nothing here. Seeing the same finish twice is harmless, as Finished ignores an
  // equal time.
  if (const std::optional<PlayerTrackFinish> f = LastFinish();
      f && f->id == s->file.id && f->contentHash == ContentHash(s->editor->track()))
    s->Finished(f->seconds);
  if (const std::optional<VerifyResult> r = EditorDrive::TakeResult()) {
    if (r->finished) s->Finished(r->seconds);
    world().notices().Show(r->message);
    // The notice is shown once; the note stays in the message text until a successful edit clears
    // it.
    note_ = r->message;
  }
  Rebuild();
  // aim_ starts at the origin, so without the snap the camera would glide in from there.
  PlaceCamera(true);
}

// Input comes first and the camera last, so an edit, pick, turn or zoom shows in the same frame's
// camera placement.
void Editor::Update() {
  ReadKeys();
  EditingSession* s = session();
  if (!s) return;
  // The title field is polled here: Rename only starts the typing, and the submitted text is
  // collected on a later frame.
  if (sky::TextField* f = titleField.get(); f && f->TakeSubmitted()) KeepName(f->value());
  sky::Input& in = world().input();
  // Dragging the view (not a button) turns the camera; a click on it without a drag picks a piece.
  if (in.mouseDown && !world().inputRouter().pointers().anyHeld()) {
    // The first frame of a press only records the pointer's position; a delta taken then would
    // start from wherever the last drag ended and make the view jump.
    if (dragging_) {
      const glm::vec2 delta = in.mousePosition - lastPointer_;
      s->yaw += delta.x * kDragDegrees;
      // y grows upward, so dragging up lowers the camera. The limits keep it above the target's
      // level and short of straight overhead.
      s->pitch = std::clamp(s->pitch - delta.y * kDragDegrees, 5.0f, 85.0f);
      // Adds up the path travelled, not the net offset, so dragging away and back still counts as
      // a drag and picks nothing on release.
      dragged_ += std::fabs(delta.x) + std::fabs(delta.y);
    } else {
      dragged_ = 0.0f;
    }
    lastPointer_ = in.mousePosition;
    dragging_ = true;
  } else {
    if (dragging_ && dragged_ < kClickSlop) PickAt(in.mousePosition);
    dragging_ = false;
  }
  // A positive wheel moves in: from 90 m, one notch gives 75 m and two give 62.5 m.
  if (in.wheel != 0.0f)
    s->distance =
        std::clamp(s->distance * std::pow(kZoomStep, -in.wheel), kMinDistance, kMaxDistance);
  // Edits rebuild for themselves; this catches a revision that changed without passing through
  // Rebuild.
  if (builtRevision_ != s->editor->revision()) Rebuild();
  PlaceCamera(false);
}

// Turns the pointer into a ray through the world and measures the centre line against it, with no
// need for colliders. geometry_ is null after a failed build, and then there is nothing to pick.
void Editor::PickAt(glm::vec2 pointer) {
  EditingSession* s = session();
  sky::GameObject* cam = camera.get();
  if (!s || !cam || !geometry_) return;
  auto* c = cam->GetComponent<sky::Camera>();
  if (!c) return;
  const glm::vec2 screen = world().input().screenSize;
  if (screen.x <= 0.0f || screen.y <= 0.0f) return;
  const glm::mat4 toWorld = glm::inverse(c->Projection(screen.x / screen.y) *
                                         sky::Camera::View(cam->transform().LocalToWorld()));
  // Maps pixels to -1..1: on a 1600-pixel width, 800 becomes 0 and 1600 becomes 1. Pointer y
  // already grows upward, so it is not flipped.
  const glm::vec2 ndc = pointer / screen * 2.0f - 1.0f;
  auto unproject = [&](float z) {
    const glm::vec4 p = toWorld * glm::vec4(ndc, z, 1.0f);
    // The divide by w undoes the perspective; without it the points would not lie on the pointer's
    // ray.
    return glm::vec3(p) / p.w;
  };
  const glm::vec3 from = unproject(-1.0f), dir = glm::normalize(unproject(1.0f) - from);
  // The centre point nearest the pointer's ray, within the road's width of it.
  int best = -1;
  float bestDistance = 1e30f;
  for (const CentrePoint& p : geometry_->centreLine) {
    const glm::vec3 to = p.position - from;
    // The distance along the ray to the spot closest to this point. Zero or less means the point
    // is behind the ray's start, where it would otherwise match through the back of the camera.
    const float along = glm::dot(to, dir);
    if (along <= 0.0f) continue;
    const float off = glm::length(to - dir * along);
    // With a half width of 5 the ray may pass up to 7 away. The smallest miss wins, not the point
    // nearest the camera.
    if (off < p.halfWidth + 2.0f && off < bestDistance) {
      bestDistance = off;
      best = p.piece;
    }
  }
  if (best < 0) return;
  s->editor->Select(best);
  // The selection decides the marker's place and the camera's target, and Rebuild works out both.
  Rebuild();
}

// Key codes name physical places, so the label comes from the player's layout: on a French
// keyboard the TurnLeft key reads A, not Q. Buttons or badges absent from the scene are skipped.
void Editor::NameKeyBadges() {
  // The letter and punctuation keys: Del, + and - read the same on every layout.
  static const std::pair<const char*, int> kBadges[] = {
      {"Add1", kKey1},           {"Add2", kKey1 + 1},        {"Add3", kKey1 + 2},
      {"Add4", kKey1 + 3},       {"Add5", kKey1 + 4},        {"Add6", kKey1 + 5},
      {"Add7", kKey1 + 6},       {"Size", kKeyX},            {"Resize", kKeyC},
      {"Previous", kKeyComma},   {"Next", kKeyPeriod},       {"MoveEarlier", kKeyLeftBracket},
      {"MoveLater", kKeyRightBracket}, {"Coins", kKeyG},     {"Nitro", kKeyN},
      {"Checkpoint", kKeyK},     {"Prop", kKeyP},            {"Undo", kKeyZ},
      {"Redo", kKeyY},           {"TurnLeft", kKeyQ},        {"TurnRight", kKeyE},
      {"TestDrive", kKeyT},      {"Verify", kKeyV}};
  const sky::InputSource* source = world().inputSource();
  const sky::KeyLayout* layout = source ? source->keyLayout() : nullptr;
  for (const auto& [button, code] : kBadges)
    if (sky::GameObject* b = world().Find(std::string("Canvas/") + button))
      if (sky::Transform* t = b->transform().Find("Key/Text"))
        if (sky::Text* text = t->gameObject().GetComponent<sky::Text>())
          text->text = sky::KeyName(sky::Scancode(code), layout);
}

// Each key calls the same method as its button. The tests are independent, so two keys pressed in
// one frame both act, in the order written here.
void Editor::ReadKeys() {
  const sky::Input& in = world().input();
  auto key = [&](int code) { return in.GetScancodeDown(code); };
  auto pad = [&](sky::PadButton b) { return in.GetPadButtonDown(int(b)); };
  for (int k = 0; k < kPieceKinds; ++k)
    if (key(kKey1 + k)) Choose(k);
  if (key(kKeyX)) NextSize();
  if (key(kKeyC)) ChangePiece();
  if (key(kKeyDelete)) DeletePiece();
  if (key(kKeyComma)) SelectPrevious();
  if (key(kKeyPeriod)) SelectNext();
  if (key(kKeyLeftBracket)) MoveEarlier();
  if (key(kKeyRightBracket)) MoveLater();
  if (key(kKeyG)) Coins();
  if (key(kKeyN)) Nitro();
  if (key(kKeyK)) Checkpoint();
  if (key(kKeyP)) Prop();
  if (key(kKeyZ)) Undo();
  if (key(kKeyY)) Redo();
  if (key(kKeyQ) || pad(sky::PadButton::LeftShoulder)) TurnLeft();
  if (key(kKeyE) || pad(sky::PadButton::RightShoulder)) TurnRight();
  if (key(kKeyEquals) || key(kKeypadPlus)) ZoomIn();
  if (key(kKeyMinus) || key(kKeypadMinus)) ZoomOut();
  if (key(kKeyT)) TestDrive();
  if (key(kKeyV)) Verify();
}

// Replaces the whole built track instead of patching it, then derives the marker, the camera's
// target and the texts from the new geometry.
void Editor::Rebuild() {
  EditingSession* s = session();
  sky::GameObject* v = view.get();
  if (!s || !v) return;
  // Noted before building, so a track that fails to build is not tried again by Update on every
  // frame.
  builtRevision_ = s->editor->revision();
  // The old build goes at the end of the frame; renamed and hidden now, so
  // nothing (the next rebuild in the same frame included) takes it for the new one.
  if (sky::Transform* old = v->transform().Find("Built")) {
    old->gameObject().name = "Replaced";
    old->gameObject().SetActive(false);
    world().Destroy(&old->gameObject());
  }
  auto built = std::make_shared<TrackGeometry>();
  TrackGeometry& g = *built;
  std::string error;
  const TrackDescription& d = s->editor->track();
  // Dropped before the attempt: if the build fails, PickAt must not go on picking from a track
  // that is no longer shown.
  geometry_.reset();
  if (!BuildTrackGeometry(d, g, error)) {
    // The editor only keeps tracks that build; one read from elsewhere may not.
    sky::Log::Error("Editor: ", error);
  } else {
    TrackBuilder::Build(world(), v->transform(), g);
    // The aim: the middle of the selected piece.
    glm::vec3 sum(0.0f);
    int n = 0;
    glm::vec3 start = g.spawn.position;
    bool first = true;
    for (const CentrePoint& c : g.centreLine)
      if (c.piece == s->editor->selected()) {
        if (first) start = c.position;
        first = false;
        sum += c.position;
        ++n;
      }
    // The mean of the piece's centre points: heights of 0, 10 and 20 aim at 10. With no points for
    // the selection, both the aim and the marker fall back to the spawn.
    target_ = n ? sum / float(n) : g.spawn.position;
    if (sky::GameObject* m = marker_.get()) m->transform().localPosition = start;
    // Last, because `g` refers to the object `built` owns; the geometry is kept only once it is
    // complete.
    geometry_ = std::move(built);
  }
  ShowTexts();
}

// Moves the aim towards target_ and puts the camera on a sphere round it. Yaw, pitch and distance
// take effect at once; only the aim is smoothed.
void Editor::PlaceCamera(bool snap) {
  EditingSession* s = session();
  sky::GameObject* cam = camera.get();
  if (!s || !cam) return;
  // At 60 frames a second the aim covers about 13% of the remaining way per frame. A 0.2 s frame
  // would give 1.6 and overshoot, hence the cap at 1. Unscaled time keeps the camera moving
  // whatever the game's time scale.
  const float t = snap ? 1.0f : std::min(1.0f, kFollow * world().time().unscaledDeltaTime);
  aim_ += (target_ - aim_) * t;
  const float yaw = glm::radians(s->yaw), pitch = glm::radians(s->pitch);
  // A unit vector. At the default pitch of 35 degrees and 90 m, the camera stands about 52 m above
  // the aim and 74 m to the side.
  const glm::vec3 offset(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                         std::cos(pitch) * std::cos(yaw));
  const glm::vec3 at = aim_ + offset * s->distance;
  cam->transform().localPosition = at;
  cam->transform().localRotation = LookAt(at, aim_);
}

void Editor::ShowTexts() {
  EditingSession* s = session();
  if (!s) return;
  const TrackEditor& e = *s->editor;
  if (sky::TextField* f = titleField.get()) {
    // Text being typed is left alone; a refresh would wipe it out.
    if (!f->editing()) f->SetValue(s->file.name);
  } else if (sky::Text* t = titleText.get()) {
    t->text = s->file.name;
  }
  if (sky::Text* t = pieceText.get()) t->text = e.SelectedLabel();
  if (sky::Text* t = choiceText.get()) {
    std::ostringstream o;
    o << sky::Tr("ADD: ") << sky::Tr(PieceKindLabel(PieceKind(s->kind))) << "  "
      << sky::TrC(kSizeContext, kSizeNames[s->size]);
    t->text = o.str();
  }
  // The editor's own message takes precedence; the note from a drive shows only while that is
  // empty.
  if (sky::Text* t = messageText.get()) t->text = e.message().empty() ? note_ : e.message();
  if (sky::Text* t = starsText.get()) {
    if (const std::optional<float> time = s->proved()) {
      const StarTimes bands = StarTimesFor(*time);
      t->text = sky::Fill(sky::Tr("Finished in %1 s\n3 stars under %2 s, 2 under %3 s"),
                          {sky::FormatDecimal(*time, 1), sky::FormatDecimal(bands.threeUnder, 1),
                           sky::FormatDecimal(bands.twoUnder, 1)});
    } else {
      t->text = sky::Tr("Not yet finished: drive it to the end or VERIFY it to play it as a level");
    }
  }
}

// The common end of every edit. A refused edit is neither saved nor clears the note, but the view
// and texts are still refreshed. A failed save is reported and the edit stays in the session.
void Editor::Edited(bool ok) {
  EditingSession* s = session();
  if (!s) return;
  if (!ok && !s->editor->message().empty()) world().notices().Show(s->editor->message());
  if (ok) note_.clear();
  // Every change is written at once: nothing is lost if the game stops here.
  if (ok && !s->Save())
    world().notices().Show(std::string(sky::Tr("The track could not be saved: ")) + s->saveError);
  Rebuild();
}

// The kind is remembered as well as added, so a later ChangePiece uses it too.
void Editor::Choose(int kind) {
  EditingSession* s = session();
  if (!s) return;
  s->kind = std::clamp(kind, 0, kPieceKinds - 1);
  Add();
}

void Editor::Add() {
  if (EditingSession* s = session()) Edited(s->editor->Append(PieceKind(s->kind), s->size));
}

// Goes SHORT, MEDIUM, LONG and round again. It touches no piece until the next Add or ChangePiece,
// so refreshing the texts is enough.
void Editor::NextSize() {
  EditingSession* s = session();
  if (!s) return;
  s->size = (s->size + 1) % kPieceSizes;
  ShowTexts();
}

// Applies both the remembered kind and the size, so resizing a piece of another kind also changes
// its kind.
void Editor::ChangePiece() {
  if (EditingSession* s = session()) Edited(s->editor->Change(PieceKind(s->kind), s->size));
}

void Editor::DeletePiece() {
  if (EditingSession* s = session()) Edited(s->editor->Delete());
}

void Editor::MoveEarlier() {
  if (EditingSession* s = session()) Edited(s->editor->Move(-1));
}

void Editor::MoveLater() {
  if (EditingSession* s = session()) Edited(s->editor->Move(1));
}

// Selecting does not change the track, so it bypasses Edited: nothing is written and the note
// stays.
void Editor::SelectPrevious() {
  if (EditingSession* s = session()) {
    s->editor->SelectNext(-1);
    Rebuild();
  }
}

void Editor::SelectNext() {
  if (EditingSession* s = session()) {
    s->editor->SelectNext(1);
    Rebuild();
  }
}

void Editor::Coins() {
  if (EditingSession* s = session()) Edited(s->editor->ToggleCoins());
}

void Editor::Nitro() {
  if (EditingSession* s = session()) Edited(s->editor->ToggleNitro());
}

void Editor::Checkpoint() {
  if (EditingSession* s = session()) Edited(s->editor->ToggleCheckpoint());
}

void Editor::Prop() {
  if (EditingSession* s = session()) Edited(s->editor->CycleProp());
}

// Saved like any other edit, so a time that becomes valid again is written back to the file too.
void Editor::Undo() {
  if (EditingSession* s = session()) Edited(s->editor->Undo());
}

void Editor::Redo() {
  if (EditingSession* s = session()) Edited(s->editor->Redo());
}

// The yaw is never wrapped; it is only used through sine and cosine, where full turns make no
// difference.
void Editor::TurnLeft() {
  if (EditingSession* s = session()) s->yaw -= kTurnStep;
}

void Editor::TurnRight() {
  if (EditingSession* s = session()) s->yaw += kTurnStep;
}

// Divides by the step ZoomOut multiplies by, so one in and one out cancel (90, 75, 90) unless a
// limit cuts in: from 21 m the result is 20, not 17.5.
void Editor::ZoomIn() {
  if (EditingSession* s = session()) s->distance = std::max(kMinDistance, s->distance / kZoomStep);
}

void Editor::ZoomOut() {
  if (EditingSession* s = session()) s->distance = std::min(kMaxDistance, s->distance * kZoomStep);
}

// Which checkpoint gate the selected piece carries (1 for the first along the track), or 0.
static int SelectedGate(const TrackEditor& e) {
  const int sel = e.selected();
  // 0 also covers having no selection, and the test drive then begins at the start.
  if (sel < 0 || !e.track().pieces[size_t(sel)].checkpoint) return 0;
  int gate = 0;
  // Counts up to and including the selection: with checkpoints on pieces 2, 5 and 8, selecting 5
  // gives gate 2.
  for (int i = 0; i <= sel; ++i) gate += e.track().pieces[size_t(i)].checkpoint ? 1 : 0;
  return gate;
}

// Does nothing while a drive is already running. The outcome is not returned here; Start collects
// it when the editor scene comes back.
void Editor::TestDrive() {
  if (EditingSession* s = session(); s && !EditorDrive::Running(world())) {
    s->Save();
    EditorDrive::Begin(world(), false, SelectedGate(*s->editor));
  }
}

void Editor::Verify() {
  if (EditingSession* s = session(); s && !EditorDrive::Running(world())) {
    s->Save();
    // Gate 0: the autopilot sets off from the start, since only a whole run proves the track.
    EditorDrive::Begin(world(), true, 0);
  }
}

// Works from the given file alone and needs no editing session. The run carries the scene to
// return to.
bool Editor::Play(sky::World& world, const TrackFile& file) {
  PlayerTrackRun run;
  run.file = file;
  run.returnScene = "MyTracks";
  std::string error;
  if (PlayPlayerTrack(world, run, &error)) return true;
  world.notices().Show(std::string(sky::Tr("The track cannot be driven: ")) + error);
  return false;
}

void Editor::Rename() {
  if (sky::TextField* f = titleField.get(); f && session()) f->BeginEdit();
}

void Editor::KeepName(const std::string& typed) {
  EditingSession* s = session();
  if (!s) return;
  std::string name;
  std::string bad = MyTracks::CheckName(typed, &name);
  if (bad.empty()) {
    // The new name goes in first because Save writes file.name; if writing fails, the old one is
    // put back so that the title matches the file. A profile kept in memory therefore cannot
    // rename, as its Save fails.
    const std::string old = std::exchange(s->file.name, name);
    if (!s->Save()) {
      s->file.name = old;
      bad = s->saveError;
    }
  }
  if (!bad.empty()) world().notices().Show(std::string(sky::Tr("Not renamed: ")) + bad);
  // Needed after a refusal as well: it puts the kept name back in the field.
  ShowTexts();
}

// Leaves the session open, so its undo history and camera remain until Open or Close replaces or
// drops it.
void Editor::Back() {
  if (EditingSession* s = session()) s->Save();
  world().scenes().Load("MyTracks");
}

// Registers the scene references and button actions by name. State that Start and Update create
// for themselves, such as marker_, is left out.
void Editor::Describe(sky::ClassInfo<Editor>& c) {
  c.field("view", &Editor::view)
      .field("camera", &Editor::camera)
      .field("titleText", &Editor::titleText)
      .field("pieceText", &Editor::pieceText)
      .field("choiceText", &Editor::choiceText)
      .field("messageText", &Editor::messageText)
      .field("starsText", &Editor::starsText)
      .field("titleField", &Editor::titleField)
      .method("Choose", &Editor::Choose)
      .method("Add", &Editor::Add)
      .method("NextSize", &Editor::NextSize)
      .method("ChangePiece", &Editor::ChangePiece)
      .method("DeletePiece", &Editor::DeletePiece)
      .method("MoveEarlier", &Editor::MoveEarlier)
      .method("MoveLater", &Editor::MoveLater)
      .method("SelectPrevious", &Editor::SelectPrevious)
      .method("SelectNext", &Editor::SelectNext)
      .method("Coins", &Editor::Coins)
      .method("Nitro", &Editor::Nitro)
      .method("Checkpoint", &Editor::Checkpoint)
      .method("Prop", &Editor::Prop)
      .method("Undo", &Editor::Undo)
      .method("Redo", &Editor::Redo)
      .method("TurnLeft", &Editor::TurnLeft)
      .method("TurnRight", &Editor::TurnRight)
      .method("ZoomIn", &Editor::ZoomIn)
      .method("ZoomOut", &Editor::ZoomOut)
      .method("TestDrive", &Editor::TestDrive)
      .method("Verify", &Editor::Verify)
      .method("Rename", &Editor::Rename)
      .method("Back", &Editor::Back);
}

}  // namespace skyramp
