// One-key recover and restart, in a level and in free roam. Recover (R,
// gamepad Y, or the on-screen recover button) puts the car back at the
// last checkpoint passed (the spawn before the first) at rest, facing along
// the track, behind a short fade; the clock runs on. Once a fall has started
// the fail flow it does nothing. In free roam the car goes to the nearest
// road. Restart (Backspace, gamepad Back) does what the "Restart" button does.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace sky {
class Image;
}

namespace skyramp {

class Recover : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> button;  // the on-screen recover button (null: the keys only)
  sky::Ref<sky::GameObject>
      restartButton;          // the scene's "Restart" button (on a panel; may be hidden)
  sky::Ref<sky::Image> fade;  // full-screen; its alpha is driven 0 → 1 → 0
  float fadeSeconds = 0.2f;   // each way, real time
  int recovers = 0;           // how many recovers put the car back

  void Update() override;
  void OnDisable() override;

  // The on-screen button and the key: false (nothing happens) when the car
  // cannot be recovered now.
  bool RecoverCar();
  void Press() { RecoverCar(); }
  // Runs the restart button's own wiring, as a click would; false when a
  // modal overlay or the loading overlay is up, or a finish is not yet claimed.
  bool Restart();
  void RestartKey() { Restart(); }
  bool busy() const { return busy_; }

  static void Describe(sky::ClassInfo<Recover>& c);

 private:
  bool CanRecover() const { return !busy_ && CourseOpen(); }
  // The car is on the course: no panel, overlay or fail flow has it.
  bool CourseOpen() const;
  void PutBack();
  void SetFade(float alpha);
  sky::Routine Fade();
  bool busy_ = false;
};

}  // namespace skyramp
