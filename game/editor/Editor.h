// SPDX-License-Identifier: GPL-3.0-or-later
// The track editor screen ("Editor"): the track in 3D, built by the level
// code itself (TrackBuilder) and rebuilt on every change, an orbit camera
// round the selected piece, the piece catalogue and the edit buttons, each
// with its key. What is being edited, its undo history and the camera live in
// the run-long editing session, so a test drive comes back exactly where it
// left.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/editor/TrackEditor.h"
#include "game/tracks/TrackFile.h"
#include "game/tracks/TrackGeometry.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/text_field.h"
#include "platform/ui.h"

namespace skyramp {

// The run's tracks folder; none (with the player's message in `why`) for a
// profile kept in memory, whose tracks have nowhere to go: nothing is ever
// written to the working folder instead.
std::optional<std::filesystem::path> RunTracksFolder(std::string* why);

// The track open in the editor, kept from scene to scene for the whole run.
struct EditingSession {
  TrackFile file;                     // the header it is saved with (the track is the editor's)
  std::filesystem::path folder;       // the player's tracks folder it is saved in
  std::optional<float> verifiedTime;  // the last run that finished it...
  std::string verifiedHash;           // ...on the track with this content hash
  std::unique_ptr<TrackEditor> editor;
  std::string saveError;  // what the last save said ("" when it was written)
  // The orbit camera: degrees round and over the target, metres from it.
  float yaw = 200.0f, pitch = 35.0f, distance = 90.0f;
  int kind = 0, size = 1;  // what the next added piece is
  // The time of the run that finished the track as it is now (none: changed since, or never).
  std::optional<float> proved() const;
  // Writes the track as it is now; false with saveError when it could not.
  bool Save();
  // A run finished the track as it is now in `seconds` (kept when it is the first or faster).
  void Finished(float seconds);
};

// MY TRACKS and the editor are workspaces: no advert banner over their buttons and hints.
void HideBannerOverWorkspace(sky::World& world);

class Editor : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> view;    // the built track goes under it
  sky::Ref<sky::GameObject> camera;  // the orbit camera
  sky::Ref<sky::Text> titleText, pieceText, choiceText, messageText, starsText;
  sky::Ref<sky::TextField> titleField;  // the title: a press renames the track

  // The session the editor screen shows; null before a track is opened.
  static EditingSession* session();
  // Opens a player's track for editing (the editor scene shows it when it starts).
  static void Open(const TrackFile& file, std::filesystem::path folder);
  static void Close();
  // Plays a finished track as a level; false (with a notice) when it cannot start.
  static bool Play(sky::World& world, const TrackFile& file);

  void Start() override;
  void Update() override;

  // --- buttons ----------------------------------------------------------------
  void Choose(
      int kind);  // adds a piece of that kind at the chosen size (and keeps the kind for RESIZE)
  void Add();
  void NextSize();
  void ChangePiece();
  void DeletePiece();
  void MoveEarlier();
  void MoveLater();
  void SelectPrevious();
  void SelectNext();
  void Coins();
  void Nitro();
  void Checkpoint();
  void Prop();
  void Undo();
  void Redo();
  void TurnLeft();
  void TurnRight();
  void ZoomIn();
  void ZoomOut();
  // Drives the track in the level session from the start or the selected checkpoint.
  void TestDrive();
  // Hands the wheel to the autopilot for a run to the finish, which proves the track.
  void Verify();
  // Starts typing a new name in the title (Enter or pad A keeps it, Esc or pad B does not).
  void Rename();
  void Back();

  static void Describe(sky::ClassInfo<Editor>& c);

 private:
  // After an edit: rebuild, save, and show what happened (`ok` false: the refusal).
  void Edited(bool ok);
  void Rebuild();
  void ShowTexts();
  void PlaceCamera(bool snap);
  void ReadKeys();
  void NameKeyBadges();
  // The title's typed name, when the reader takes it: saved at once.
  void KeepName(const std::string& typed);
  // Selects the piece under the pointer (screen pixels, y up), if any.
  void PickAt(glm::vec2 pointer);

  unsigned builtRevision_ = ~0u;
  glm::vec3 target_{0.0f}, aim_{0.0f};
  sky::Ref<sky::GameObject> marker_;
  bool dragging_ = false;
  float dragged_ = 0.0f;  // pixels the pointer moved while held
  glm::vec2 lastPointer_{0.0f};
  std::shared_ptr<const TrackGeometry> geometry_;  // what the view shows
  std::string note_;  // what the last verifying run said, until the next edit
};

}  // namespace skyramp
