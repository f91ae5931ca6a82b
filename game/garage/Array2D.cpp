// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and copying paint sections.
#include "game/garage/Array2D.h"

namespace sky {

// Fills a fresh record and moves it into `v` only after every check has passed, so a failed read
// leaves the caller's value untouched and the reason in `err`.
bool FieldTraits<skyramp::Array2D>::Read(skyramp::Array2D& v, const nlohmann::json& j,
                                         LoadContext& ctx, std::string& err) {
  if (!j.is_object()) {
    err = "expected {\"pickerRenderer\": [...], \"_materialNumbers\": [...]}";
    return false;
  }
  skyramp::Array2D out;
  for (const auto& [key, value] : j.items()) {
    if (key == "pickerRenderer") {
      if (!FieldTraits<decltype(out.pickerRenderer)>::Read(out.pickerRenderer, value, ctx, err)) {
        // The key goes in front of the nested message to show which list failed.
        err = "pickerRenderer: " + err;
        return false;
      }
    } else if (key == "_materialNumbers") {
      if (!FieldTraits<std::vector<int>>::Read(out._materialNumbers, value, ctx, err)) {
        err = "_materialNumbers: " + err;
        return false;
      }
    } else {
      // A misspelled key fails here instead of quietly leaving its list empty.
      err = "unknown key '" + key + "'";
      return false;
    }
  }
  // Entry i of one list belongs to entry i of the other, so two renderers with one slot are
  // refused. An empty object passes with both lists empty.
  if (out.pickerRenderer.size() != out._materialNumbers.size()) {
    err = "pickerRenderer has " + std::to_string(out.pickerRenderer.size()) +
          " entries and _materialNumbers " + std::to_string(out._materialNumbers.size()) +
          "; they go in pairs";
    return false;
  }
  v = std::move(out);
  return true;
}

nlohmann::json FieldTraits<skyramp::Array2D>::Write(const skyramp::Array2D& v) {
  return {{"pickerRenderer", FieldTraits<decltype(v.pickerRenderer)>::Write(v.pickerRenderer)},
          {"_materialNumbers", FieldTraits<std::vector<int>>::Write(v._materialNumbers)}};
}

// Only the renderers are references; slot numbers need no remapping.
void FieldTraits<skyramp::Array2D>::Remap(skyramp::Array2D& v, const RemapTable& t) {
  FieldTraits<decltype(v.pickerRenderer)>::Remap(v.pickerRenderer, t);
}

}  // namespace sky
