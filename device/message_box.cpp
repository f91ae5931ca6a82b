#include "device/message_box.h"

#include <SDL2/SDL.h>

#include "platform/log.h"

namespace sky::device {

namespace {

// The box shows each line as it is, however wide: break at spaces.
std::string Wrapped(const std::string& text, size_t width = 72) {
  std::string out, line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

bool ShowErrorBox(const std::string& title, const std::string& text) {
  // SDL opens its own connection to the display for the box; no SDL_Init needed.
  const std::string lines = Wrapped(text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), lines.c_str(), nullptr) == 0)
    return true;
  Log::Info("display: cannot show a message box (", SDL_GetError(), ")");
  return false;
}

}  // namespace sky::device
