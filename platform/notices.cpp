// SPDX-License-Identifier: GPL-3.0-or-later
// Timed and dismissable notices to the player (see notices.h).
#include "platform/notices.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/world.h"

namespace sky {

double Notices::Now() const {
  return world_.time().realtimeSinceStartup;
}

uint64_t Notices::Show(std::string_view text, float seconds) {
  // NaN and infinity need their own test: with either, the expiry comparison in Update would never
  // be true and the notice would stay up.
  if (!std::isfinite(seconds) || seconds <= 0.0f) seconds = kDefaultSeconds;
  for (Notice& n : timed_)
    if (n.text == text) {
      // The notice keeps its id and its place in the list, so a restarted one can still be the
      // first pushed off when the list is full.
      n.shownAt = Now();
      n.seconds = seconds;
      return n.id;
    }
  Log::Debug("notice: ", text);
  if (timed_.size() >= kMaxTimed) timed_.erase(timed_.begin());
  timed_.push_back(Notice{nextId_++, std::string(text), false, Now(), seconds});
  return timed_.back().id;
}

uint64_t Notices::ShowDismissable(std::string_view text) {
  Log::Debug("notice (until dismissed): ", text);
  waiting_.push_back(Notice{nextId_++, std::string(text), true, Now(), 0.0f});
  return waiting_.back().id;
}

bool Notices::Dismiss() {
  if (waiting_.empty()) return false;
  waiting_.erase(waiting_.begin());
  // The next one waiting is shown from now on.
  if (!waiting_.empty()) waiting_.front().shownAt = Now();
  return true;
}

bool Notices::Remove(uint64_t id) {
  auto match = [id](const Notice& n) { return n.id == id; };
  // The shown notice goes through Dismiss so that the next in line gets a fresh start time. Those
  // further back can simply be erased.
  if (!waiting_.empty() && waiting_.front().id == id) return Dismiss();
  // Both lists draw ids from one counter, so an id matches at most one notice.
  return std::erase_if(timed_, match) + std::erase_if(waiting_, match) > 0;
}

void Notices::Clear() {
  timed_.clear();
  waiting_.clear();
}

// Of the waiting notices only the front one is on screen, so the others are not searched.
bool Notices::Contains(std::string_view substring) const {
  auto has = [&](const Notice& n) { return n.text.find(substring) != std::string::npos; };
  return std::any_of(timed_.begin(), timed_.end(), has) ||
         (!waiting_.empty() && has(waiting_.front()));
}

float Notices::Age(const Notice& n) const {
  if (n.dismissable || n.seconds <= 0.0f) return 0.0f;
  // A 3 second notice shown 1.5 seconds ago gives 0.5.
  return static_cast<float>(std::clamp((Now() - n.shownAt) / n.seconds, 0.0, 1.0));
}

void Notices::Update(Input& input) {
  // One press dismisses one notice, even if both keys went down in the same frame. The next one
  // waits for another press.
  if (blocking() && (input.GetKeyDown(Key::Confirm) || input.GetKeyDown(Key::Back))) {
    Dismiss();
    input.ConsumeKeyDown(Key::Confirm);
    input.ConsumeKeyDown(Key::Back);
    input.ConsumeKeyDown(Key::Boost);  // gamepad A is confirm and nitro at once
  }
  const double now = Now();
  std::erase_if(timed_, [now](const Notice& n) { return now - n.shownAt >= n.seconds; });
}

}  // namespace sky
