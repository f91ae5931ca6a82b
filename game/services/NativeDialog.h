// SPDX-License-Identifier: GPL-3.0-or-later
// The game's small front for the native two-button dialogs: fill it in, give
// it a link if "Yes" should open one, and init() shows it. The answer arrives
// on the dialogs' shared completion event.
#pragma once

#include <string>

namespace sky {
class NativeDialogs;
}

namespace skyramp {

class NativeDialog {
 public:
  // Buttons "Yes" and "No".
  NativeDialog(std::string title, std::string message);
  NativeDialog(std::string title, std::string message, std::string yesButtonText,
               std::string noButtonText);

  void SetUrlString(std::string urlString);
  // Asks the dialogs to create and show this dialog, with its link.
  void init(sky::NativeDialogs& dialogs);

  std::string title;
  std::string message;
  std::string yesButton;
  std::string noButton;
  std::string urlString;
};

}  // namespace skyramp
