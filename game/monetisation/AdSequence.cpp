/*
 * Converts ad networks and sequences to and from JSON. One name table serves both directions for
 * networks, and the sequence reader and writer build on those network conversions. Reading is
 * strict: the first problem stops it with a message in err, and the target is assigned only when
 * everything has passed.
 */
#include "game/monetisation/AdSequence.h"

#include <nlohmann/json.hpp>

namespace skyramp {

namespace {
// A network missing from this table can't be read by name or number, and is written as its bare
// number.
constexpr std::pair<AdNetwork, std::string_view> kNames[] = {
    {AdNetwork::EMPTY, "EMPTY"},
    {AdNetwork::ADMOBINTERSTITIAL, "ADMOBINTERSTITIAL"},
    {AdNetwork::QUARNADS, "QUARNADS"},
    {AdNetwork::FACEBOOKINTERSTITIAL, "FACEBOOKINTERSTITIAL"},
    {AdNetwork::ADMOBREWARDEDVIDEO, "ADMOBREWARDEDVIDEO"},
    {AdNetwork::QUARNADSREWARDEDVIDEO, "QUARNADSREWARDEDVIDEO"},
    {AdNetwork::FACEBOOKREWARDEDVIDEO, "FACEBOOKREWARDEDVIDEO"},
};
}  // namespace

std::string AdNetworkName(AdNetwork n) {
  for (auto [value, name] : kNames)
    if (value == n) return std::string(name);
  return std::to_string(static_cast<int32_t>(n));
}

// Accepts an exact, case-sensitive name or an integer equal to a listed value. On false, out is
// left untouched.
bool ParseAdNetwork(const nlohmann::json& j, AdNetwork& out) {
  if (j.is_string()) {
    for (auto [value, name] : kNames)
      if (j.get<std::string>() == name) {
        out = value;
        return true;
      }
    return false;
  }
  if (j.is_number_integer()) {
    // Compared in 64 bits, so a huge number is refused rather than wrapping round to a listed
    // value, as 4294967296 would wrap to 0 in 32.
    const int64_t v = j.get<int64_t>();
    for (auto [value, name] : kNames)
      if (static_cast<int64_t>(value) == v) {
        out = value;
        return true;
      }
  }
  return false;
}

bool IsRewardedNetwork(AdNetwork n) {
  return n == AdNetwork::ADMOBREWARDEDVIDEO || n == AdNetwork::QUARNADSREWARDEDVIDEO;
}

}  // namespace skyramp

namespace sky {

bool FieldTraits<skyramp::AdNetwork>::Read(skyramp::AdNetwork& v, const nlohmann::json& j, LoadContext&,
                                          std::string& err) {
  if (skyramp::ParseAdNetwork(j, v)) return true;
  err = "expected an ad network (EMPTY, ADMOBINTERSTITIAL, QUARNADS, FACEBOOKINTERSTITIAL, "
        "ADMOBREWARDEDVIDEO, QUARNADSREWARDEDVIDEO, FACEBOOKREWARDEDVIDEO), got " + j.dump();
  return false;
}

nlohmann::json FieldTraits<skyramp::AdNetwork>::Write(const skyramp::AdNetwork& v) {
  return skyramp::AdNetworkName(v);
}

bool FieldTraits<skyramp::AdSequence>::Read(skyramp::AdSequence& v, const nlohmann::json& j, LoadContext& ctx,
                                           std::string& err) {
  if (!j.is_object()) {
    err = "expected a sequence {\"adSequence\": [...], \"failOver\": ..., \"skipFirst\": ...}";
    return false;
  }
  // Filled separately and moved into v at the end, so a failed read leaves v as it was. Keys that
  // are absent keep the defaults of a new AdSequence.
  skyramp::AdSequence s;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    bool ok = true;
    if (key == "adSequence")
      ok = FieldTraits<std::vector<skyramp::AdNetwork>>::Read(s.adSequence, *it, ctx, err);
    else if (key == "failOver")
      ok = FieldTraits<skyramp::AdNetwork>::Read(s.failOver, *it, ctx, err);
    else if (key == "skipFirst")
      ok = FieldTraits<bool>::Read(s.skipFirst, *it, ctx, err);
    else if (key == "count")
      ok = FieldTraits<int>::Read(s.count, *it, ctx, err);
    else if (key == "isFirst")
      ok = FieldTraits<bool>::Read(s.isFirst, *it, ctx, err);
    else {
      // Unknown keys are an error, so a misspelt key is reported instead of silently leaving a
      // default.
      err = "unknown key '" + key + "' (keys: adSequence, failOver, skipFirst, count, isFirst)";
      return false;
    }
    if (!ok) {
      // Puts the key in front of the nested message, so the reader can tell which value was
      // refused.
      err = key + ": " + err;
      return false;
    }
  }
  // Must come before the count check, whose message computes size() - 1 and would wrap on an empty
  // list.
  if (s.adSequence.empty()) {
    err = "adSequence: a sequence needs at least one network";
    return false;
  }
  // The negative test runs first, so the cast to size_t only sees values from 0 up. With three
  // networks, 0 to 2 pass and 3 is refused.
  if (s.count < 0 || static_cast<size_t>(s.count) >= s.adSequence.size()) {
    err = "count: must be a position in adSequence (0 to " + std::to_string(s.adSequence.size() - 1) + ")";
    return false;
  }
  v = std::move(s);
  return true;
}

// Writes the same five keys that Read accepts, the position and first-time flag included, so a
// valid sequence can be read back.
nlohmann::json FieldTraits<skyramp::AdSequence>::Write(const skyramp::AdSequence& v) {
  return {{"count", v.count},
          {"adSequence", FieldTraits<std::vector<skyramp::AdNetwork>>::Write(v.adSequence)},
          {"failOver", FieldTraits<skyramp::AdNetwork>::Write(v.failOver)},
          {"skipFirst", v.skipFirst},
          {"isFirst", v.isFirst}};
}

}  // namespace sky
