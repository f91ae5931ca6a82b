// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/settings/DisplayPage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/helpers.h"
#include "platform/notices.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {
namespace {

// In percent points: a press takes 80 to 70 or 90, before the limits are applied.
constexpr int kRenderScaleStep = 10;

void SetText(const sky::Ref<sky::Text>& text, const std::string& value) {
  if (text) text->text = value;
}

// `value`'s place in `list` moved by `step`, wrapping round; the first entry when it is not there.
template <typename T>
T Stepped(const std::vector<T>& list, const T& value, int step) {
  if (list.empty()) return value;
  const auto it = std::find(list.begin(), list.end(), value);
  const int n = static_cast<int>(list.size());
  if (it == list.end()) return list.front();
  const int at = static_cast<int>(it - list.begin());
  // In C++ the remainder of a negative number is negative, hence the added n: from place 0 of 3,
  // step -1 gives -1, then 2, the last entry.
  return list[static_cast<size_t>(((at + step) % n + n) % n)];
}

}  // namespace

void DisplayPage::OnEnable() {
  const sky::DisplaySettings& now = world().display().current();
  window_ = now.mode.window;
  // Outside fullscreen the mode's size is not a fullscreen choice, so the size picked earlier is
  // kept.
  if (now.mode.window == sky::WindowMode::Fullscreen) size_ = now.mode.size;
  SetShown(confirmPanel, false);
  ShowValues();
}

void DisplayPage::OnDisable() {
  // A mode nobody kept never outlives the page.
  if (confirming_) Revert();
}

void DisplayPage::Update() {
  if (!confirming_) return;
  // Unscaled, so an unwanted mode is taken back even while game time stands still.
  left_ -= world().time().unscaledDeltaTime;
  if (left_ <= 0.0f) {
    Revert();
    return;
  }
  ShowCountdown();
}

void DisplayPage::StepMode(int step) {
  constexpr sky::WindowMode kModes[] = {sky::WindowMode::Window, sky::WindowMode::Fullscreen,
                                        sky::WindowMode::Borderless};
  const std::vector<sky::WindowMode> modes(std::begin(kModes), std::end(kModes));
  window_ = Stepped(modes, window_, step);
  // Only fullscreen carries a size. The others pass 0 x 0, so that TryMode's comparison does not
  // see a change in a size they do not use.
  TryMode({window_, window_ == sky::WindowMode::Fullscreen ? size_ : glm::ivec2{0, 0}});
}

// Steps through the sizes the display reports now. In fullscreen the new size is tried at once;
// otherwise it only waits in size_ for StepMode to use.
void DisplayPage::StepSize(int step) {
  std::vector<glm::ivec2> sizes = world().display().FullscreenSizes();
  sizes.insert(sizes.begin(), glm::ivec2{0, 0});  // the desktop's own size first
  size_ = Stepped(sizes, size_, step);
  const sky::DisplayMode now = world().display().current().mode;
  if (now.window == sky::WindowMode::Fullscreen)
    TryMode({now.window, size_});
  else
    ShowValues();  // kept for when fullscreen goes on
}

// With two values either direction is the same change, so the step is ignored. Like the frame cap
// and render scale, it is stored at once, without the question a mode change asks.
void DisplayPage::StepVsync(int /*step*/) {
  const bool on = !world().display().current().vsync;
  world().display().SetVsync(on);
  sky::StoreVsync(world().store(), on);
  ShowValues();
}

void DisplayPage::StepFrameCap(int step) {
  const std::vector<int> caps(sky::kFrameCaps.begin(), sky::kFrameCaps.end());
  // A cap that is not in the list goes to the list's first entry, whichever way the step points.
  const int fps = Stepped(caps, world().display().current().frameCap, step);
  world().display().SetFrameCap(fps);
  sky::StoreFrameCap(world().store(), fps);
  ShowValues();
}

void DisplayPage::StepRenderScale(int step) {
  const int now = world().display().current().renderScale;
  // Stops at the limits instead of wrapping round, and only the step's sign counts.
  const int next = std::clamp(now + (step < 0 ? -kRenderScaleStep : kRenderScaleStep),
                              sky::kMinRenderScale, sky::kMaxRenderScale);
  world().display().SetRenderScale(next);
  sky::StoreRenderScale(world().store(), next);
  ShowValues();
}

// Switches first and asks afterwards. The new mode is not stored here: Keep does that, while
// Revert or the end of the countdown goes back to previous_.
void DisplayPage::TryMode(const sky::DisplayMode& mode) {
  sky::Display& display = world().display();
  const sky::DisplayMode before = display.current().mode;
  // Nothing would change, so there is nothing to confirm.
  if (mode == before) return;
  std::string why;
  if (!display.SetMode(mode, why)) {
    world().notices().Show(sky::Fill(sky::Tr("The display cannot show %1. %2 stays on."),
                                     {sky::ShownMode(mode), sky::ShownMode(before)}));
    ShowValues();
    return;
  }
  // A second change while asking keeps the first mode to go back to.
  if (!confirming_) previous_ = before;
  // Set after the test above, which needs the old value. Going from window to fullscreen to
  // borderless within one countdown still goes back to the window.
  confirming_ = true;
  // Each further change starts the countdown afresh.
  left_ = confirmSeconds;
  SetShown(confirmPanel, true);
  ShowCountdown();
  ShowValues();
}

// The one place on this page that stores a mode, so a game closed during the countdown leaves the
// earlier mode in the profile. It stores what the display reports, not the page's own choice.
void DisplayPage::Keep() {
  if (!confirming_) return;
  confirming_ = false;
  SetShown(confirmPanel, false);
  sky::StoreDisplayMode(world().store(), world().display().current().mode);
  ShowValues();
}

// Reached from the button, the countdown and OnDisable; the flag makes a second call do nothing.
// The profile needs no change, as the mode on trial was not written to it.
void DisplayPage::Revert() {
  if (!confirming_) return;
  confirming_ = false;
  SetShown(confirmPanel, false);
  std::string why;
  if (!world().display().SetMode(previous_, why))
    sky::Log::Error("display: cannot go back to ", sky::ShownMode(previous_), ": ", why);
  // The page's choices follow the restored mode, so the next press steps on from there.
  window_ = previous_.window;
  if (previous_.window == sky::WindowMode::Fullscreen) size_ = previous_.size;
  world().notices().Show(sky::Fill(sky::Tr("Back to %1."), {sky::ShownMode(previous_)}));
  ShowValues();
}

// Shows what the display reports rather than what was asked for. The exception is the size outside
// fullscreen, which is the one waiting in size_.
void DisplayPage::ShowValues() {
  const sky::DisplaySettings& now = world().display().current();
  SetText(modeText, sky::ShownModeName(now.mode.window));
  const bool fullscreen = now.mode.window == sky::WindowMode::Fullscreen;
  SetText(sizeText, sky::ShownSizeName(fullscreen ? now.mode.size : size_));
  SetText(vsyncText, now.vsync ? sky::Tr("On") : sky::Tr("Off"));
  SetText(frameCapText,
          now.frameCap <= 0 ? std::string(sky::Tr("Off")) : std::to_string(now.frameCap) + " fps");
  SetText(renderScaleText, std::to_string(now.renderScale) + " %");
}

void DisplayPage::ShowCountdown() {
  // Rounded up, so 0.3 s left still reads as 1. Negative time is raised to 0 first, as a negative
  // value must not be converted to an unsigned type.
  const unsigned long seconds = static_cast<unsigned long>(std::ceil(std::max(left_, 0.0f)));
  // The count only picks the singular or plural form here; the number itself is put in below.
  std::string text = sky::TrN("Reverting in %d second", "Reverting in %d seconds", seconds);
  if (const size_t at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(seconds));
  SetText(countdownText, text);
}

void DisplayPage::Describe(sky::ClassInfo<DisplayPage>& c) {
  c.field("modeText", &DisplayPage::modeText)
      .field("sizeText", &DisplayPage::sizeText)
      .field("vsyncText", &DisplayPage::vsyncText)
      .field("frameCapText", &DisplayPage::frameCapText)
      .field("renderScaleText", &DisplayPage::renderScaleText)
      .field("confirmPanel", &DisplayPage::confirmPanel)
      .field("countdownText", &DisplayPage::countdownText)
      .field("confirmSeconds", &DisplayPage::confirmSeconds)
      .method("StepMode", &DisplayPage::StepMode)
      .method("StepSize", &DisplayPage::StepSize)
      .method("StepVsync", &DisplayPage::StepVsync)
      .method("StepFrameCap", &DisplayPage::StepFrameCap)
      .method("StepRenderScale", &DisplayPage::StepRenderScale)
      .method("Keep", &DisplayPage::Keep)
      .method("Revert", &DisplayPage::Revert);
}

}  // namespace skyramp
