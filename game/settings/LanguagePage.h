// SPDX-License-Identifier: GPL-3.0-or-later
// The LANGUAGE page of Settings (one of SettingsPages' pages): one button per language (System first), each
// named in its own language; the chosen one is marked, a choice applies at
// once (the open screen's texts change) and is kept in the profile. Languages
// with no catalogue installed are not offered.
#pragma once

#include <string>
#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class LanguagePage : public sky::Behaviour {
 public:
  std::vector<sky::Ref<sky::GameObject>> buttons;  // one per entry of `codes`
  std::vector<std::string> codes;                  // "System", "en", "de", ..., "qps"
  glm::vec4 chosenColor{1.0f};
  glm::vec4 otherColor{1.0f};

  void OnEnable() override;
  void Choose(const std::string& code);
  static void Describe(sky::ClassInfo<LanguagePage>& c);

 private:
  void Mark();

  std::vector<glm::vec2> places_;  // where the scene put the buttons, in its order
};

}  // namespace skyramp
