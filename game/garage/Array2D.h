// SPDX-License-Identifier: GPL-3.0-or-later
// One paintable section of a car (the body, the rims): its renderers and, for
// each, the material slot the picker paints. A plain record scenes fill.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/render_model.h"

namespace skyramp {

struct Array2D {
  std::vector<sky::Ref<sky::MeshRenderer>> pickerRenderer;
  std::vector<int> _materialNumbers;  // one slot per renderer
};

}  // namespace skyramp

namespace sky {
// {"pickerRenderer": ["#body"], "_materialNumbers": [0]}
template <>
struct FieldTraits<skyramp::Array2D> {
  static bool Read(skyramp::Array2D& v, const nlohmann::json& j, LoadContext& ctx,
                   std::string& err);
  static nlohmann::json Write(const skyramp::Array2D& v);
  static void Remap(skyramp::Array2D& v, const RemapTable& t);
};
}  // namespace sky
