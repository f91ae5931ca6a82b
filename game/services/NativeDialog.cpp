/*
 * Gathers the texts of a two-button dialog and passes them to the platform's dialogs in one call.
 */
#include "game/services/NativeDialog.h"

#include <utility>

#include "platform/games_services.h"
#include "platform/translate.h"

namespace skyramp {

NativeDialog::NativeDialog(std::string title_, std::string message_)
    : NativeDialog(std::move(title_), std::move(message_), sky::Tr("Yes"), sky::Tr("No")) {}

NativeDialog::NativeDialog(std::string title_, std::string message_, std::string yesButtonText,
                           std::string noButtonText)
    : title(std::move(title_)),
      message(std::move(message_)),
      yesButton(std::move(yesButtonText)),
      noButton(std::move(noButtonText)) {}

void NativeDialog::SetUrlString(std::string link) {
  urlString = std::move(link);
}

// Passes the fields as they stand now, so SetUrlString has to come first. The answer does not
// return through this object.
void NativeDialog::init(sky::NativeDialogs& dialogs) {
  dialogs.Show(title, message, yesButton, noButton, urlString);
}

}  // namespace skyramp
