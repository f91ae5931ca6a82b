/*
 * Gives the fifteen separately named star lists access by level number, and converts the whole
 * record to and from JSON. Both directions and the remapping go through ForLevel, so the member
 * table is the one place that ties a number to a list.
 */
#include "game/selection/Stars.h"

#include <string>

namespace skyramp {

namespace {
// Entry n - 1 must be the list of level n. A change of kLevels needs matching entries here, as
// missing ones would be null member pointers.
constexpr Stars::List Stars::*kLists[Stars::kLevels] = {
    &Stars::levelStars_1,  &Stars::levelStars_2,  &Stars::levelStars_3,  &Stars::levelStars_4,
    &Stars::levelStars_5,  &Stars::levelStars_6,  &Stars::levelStars_7,  &Stars::levelStars_8,
    &Stars::levelStars_9,  &Stars::levelStars_10, &Stars::levelStars_11, &Stars::levelStars_12,
    &Stars::levelStars_13, &Stars::levelStars_14, &Stars::levelStars_15};

std::string KeyOf(int n) {
  return "levelStars_" + std::to_string(n);
}
}  // namespace

Stars::List* Stars::ForLevel(int n) {
  return n >= 1 && n <= kLevels ? &(this->*kLists[n - 1]) : nullptr;
}

const Stars::List* Stars::ForLevel(int n) const {
  return n >= 1 && n <= kLevels ? &(this->*kLists[n - 1]) : nullptr;
}

}  // namespace skyramp

namespace sky {

bool FieldTraits<skyramp::Stars>::Read(skyramp::Stars& v, const nlohmann::json& j, LoadContext& ctx,
                                       std::string& err) {
  if (!j.is_object()) {
    err = "expected {\"levelStars_1\": [...], ...}";
    return false;
  }
  // Filled aside and moved into v at the end, so a failed read leaves v unchanged.
  skyramp::Stars out;
  for (const auto& [key, value] : j.items()) {
    skyramp::Stars::List* list = nullptr;
    // Whole keys are compared, so "levelStars_10" finds level 10 and not level 1.
    for (int n = 1; n <= skyramp::Stars::kLevels && !list; ++n)
      if (key == skyramp::KeyOf(n)) list = out.ForLevel(n);
    if (!list) {
      err = "unknown key '" + key + "' (the keys are levelStars_1 to levelStars_15)";
      return false;
    }
    if (!FieldTraits<skyramp::Stars::List>::Read(*list, value, ctx, err)) {
      err = key + ": " + err;
      return false;
    }
  }
  v = std::move(out);
  return true;
}

nlohmann::json FieldTraits<skyramp::Stars>::Write(const skyramp::Stars& v) {
  nlohmann::json j = nlohmann::json::object();
  for (int n = 1; n <= skyramp::Stars::kLevels; ++n)
    j[skyramp::KeyOf(n)] = FieldTraits<skyramp::Stars::List>::Write(*v.ForLevel(n));
  return j;
}

void FieldTraits<skyramp::Stars>::Remap(skyramp::Stars& v, const RemapTable& t) {
  for (int n = 1; n <= skyramp::Stars::kLevels; ++n)
    FieldTraits<skyramp::Stars::List>::Remap(*v.ForLevel(n), t);
}

}  // namespace sky
