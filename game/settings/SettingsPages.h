// SPDX-License-Identifier: GPL-3.0-or-later
// The Settings panel's pages: a row of page buttons opens one page in the
// panel's place; the page's BACK (Esc, pad B) brings the panel back. Each
// page's own behaviour sits on its panel in this folder.
#pragma once

#include <vector>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class SettingsPages : public sky::Behaviour {
 public:
  sky::Ref<sky::GameObject> settingPanel;
  std::vector<sky::Ref<sky::GameObject>> pages;  // in the order of the page buttons

  void Open(int page);
  void Close();
  // The page shown now, or -1.
  int openPage() const;

  static void Describe(sky::ClassInfo<SettingsPages>& c);
};

}  // namespace skyramp
