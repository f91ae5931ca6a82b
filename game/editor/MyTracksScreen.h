// SPDX-License-Identifier: GPL-3.0-or-later
// MY TRACKS ("MyTracks"): the player's tracks as cards (name, best time,
// stars), a page at a time, and what can be done with the one picked: NEW,
// EDIT, COPY, DELETE (after a confirmation), PLAY once it has been finished,
// RENAME (a typed line), SHARE (where its file is, how another computer adds
// it, and EXPORT: a copy where the player finds it); and a copy of a
// built-in level as a start.
#pragma once

#include <string>
#include <vector>

#include "game/tracks/TrackFile.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/text_field.h"
#include "platform/ui.h"

namespace skyramp {

class MyTracksScreen : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> cards;  // the card buttons of one page
  sky::Ref<sky::GameObject> confirmPanel;        // "Delete ...?"
  sky::Ref<sky::Text> confirmText, pageText, levelText, emptyText;
  sky::Ref<sky::GameObject> renamePanel, sharePanel;
  sky::Ref<sky::TextField> nameField;  // the new name, typed on the rename panel
  sky::Ref<sky::Text> renameNote, shareText, shareNote;

  void Start() override;
  void Update() override;

  void Pick(int card);
  void NewTrack();
  void Edit();
  void Copy();
  void Delete();
  void ConfirmDelete();
  void CancelDelete();
  void Play();
  void Rename();
  void KeepName();  // Enter, pad A or KEEP: the typed name, when the reader takes it
  void CancelName();
  void Share();
  void Export();
  void CloseShare();
  void PreviousPage();
  void NextPage();
  void PreviousLevel();
  void NextLevel();
  void CopyLevel();
  void Back();

  // The built-in levels a copy can start from: "GT1" … "GT15", "IMP1" … "IMP15".
  static std::vector<std::string> BuiltInLevels();

  static void Describe(sky::ClassInfo<MyTracksScreen>& c);

 private:
  void Reload();
  void ShowCards();
  // Saves a new track and opens it in the editor.
  void EditNew(TrackFile file);
  const TrackFile* picked() const;
  // Picks the track with this id after a reload (the list is sorted by name).
  void PickId(const std::string& id);

  std::vector<TrackFile> tracks_;
  int picked_ = -1;  // index into tracks_
  int page_ = 0;
  int level_ = 0;                         // into BuiltInLevels()
  static inline std::string lastPicked_;  // the id picked, kept while the editor is open
};

}  // namespace skyramp
