/*
 * Switches the panel handed over by the caller on or off, and ignores a null panel so an unset
 * argument does no harm.
 */
#include "game/garage/PanelSwitch.h"

namespace skyramp {

void PanelSwitch::Show(sky::GameObject* panel) {
  if (panel) panel->SetActive(true);
}

void PanelSwitch::Hide(sky::GameObject* panel) {
  if (panel) panel->SetActive(false);
}

void PanelSwitch::Describe(sky::ClassInfo<PanelSwitch>& c) {
  c.method("Show", &PanelSwitch::Show).method("Hide", &PanelSwitch::Hide);
}

}  // namespace skyramp
