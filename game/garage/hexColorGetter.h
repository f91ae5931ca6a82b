// SPDX-License-Identifier: GPL-3.0-or-later
// On a garage car model: gives the car on show a stored paint colour (seeded
// from the model's own material on its first visit) and paints the model with
// it. Also the game's hex colour texts, both ways. The paint keys and
// stored colours are in game/garage/paint.h.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/render_model.h"

namespace skyramp {

class hexColorGetter : public sky::Behaviour {
 public:
  int matNumber = 0;          // the material slot painted
  bool displayAlpha = false;  // written texts carry the alpha pair
  static constexpr const char* hexRegex = "^#?(?:[0-9a-fA-F]{3,4}){1,2}$";

  void Start() override;
  // "#RRGGBB", or "#RRGGBBAA" with displayAlpha.
  std::string ColorToHex(const glm::vec4& color) const;
  // False, and (0, 0, 0, 0), for a text that is not of hexRegex.
  static bool HexToColor(const std::string& hex, glm::vec4& color);
  // With no "CarColor0" yet, every car's key gets the colour of slot 0 of this model.
  void ColorPrefrenceSetter();
  // Paints slot matNumber with each car's stored colour in turn (the last that parses stays).
  void PermanentColorSetter();

  static void Describe(sky::ClassInfo<hexColorGetter>& c);

 private:
  sky::MeshRenderer* Renderer();
};

}  // namespace skyramp
