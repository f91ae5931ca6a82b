// SPDX-License-Identifier: GPL-3.0-or-later
// The ad networks the mediation can show through, and one configured
// sequence of them: a cyclic list with one fallback and an optional skip of
// its very first request. Sequences are scene content of the AdManager.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/class_info.h"

namespace skyramp {

// The gaps at 1 and 6 are part of the numbering.
enum class AdNetwork : int32_t {
  EMPTY = -1,
  ADMOBINTERSTITIAL = 0,
  QUARNADS = 2,
  FACEBOOKINTERSTITIAL = 3,
  ADMOBREWARDEDVIDEO = 4,
  QUARNADSREWARDEDVIDEO = 5,
  FACEBOOKREWARDEDVIDEO = 7,
};

// Configured banner sizes; the banner operations do not consult them.
enum class BannerSize : int32_t { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };

// The enumeration name ("ADMOBINTERSTITIAL"), or the number for a value with no name.
std::string AdNetworkName(AdNetwork n);
// By name or by number; false for anything else.
bool ParseAdNetwork(const nlohmann::json& j, AdNetwork& out);
// The networks whose adverts pay a reward when watched to the end.
bool IsRewardedNetwork(AdNetwork n);

class AdSequence {
 public:
  int count = 0;  // position of the next network to use
  std::vector<AdNetwork> adSequence;
  AdNetwork failOver = AdNetwork::EMPTY;
  bool skipFirst = true;
  bool isFirst = true;

  int Count() const { return count; }
  void Count(int value) { count = value; }
  // True only for the first request seen; clears the flag in the same step.
  bool IsFirst() {
    const bool first = isFirst;
    isFirst = false;
    return first;
  }
};

}  // namespace skyramp

namespace sky {

// Scene form of a network: its name ("QUARNADS") or its number.
template <>
struct FieldTraits<skyramp::AdNetwork> {
  static bool Read(skyramp::AdNetwork& v, const nlohmann::json& j, LoadContext&, std::string& err);
  static nlohmann::json Write(const skyramp::AdNetwork& v);
};

// Scene form of a sequence: {"adSequence": [...], "failOver": ..., "skipFirst": ...}.
template <>
struct FieldTraits<skyramp::AdSequence> {
  static bool Read(skyramp::AdSequence& v, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static nlohmann::json Write(const skyramp::AdSequence& v);
};

}  // namespace sky
