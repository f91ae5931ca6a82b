#include "device/message_box.h"

#include <SDL2/SDL.h>

#include "platform/log.h"

namespace sky::device {

bool ShowErrorBox(const std::string& title, const std::string& text) {
  // SDL opens its own connection to the display for the box; no SDL_Init needed.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0)
    return true;
  Log::Info("display: cannot show a message box (", SDL_GetError(), ")");
  return false;
}

}  // namespace sky::device
