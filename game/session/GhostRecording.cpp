/*
 * Turns timed car poses into samples on a fixed time grid, plays them back by interpolation, and
 * converts them to and from a little-endian byte string. Feed works out which grid times have been
 * reached and passes a pose for each to Add, which rounds it to what the bytes can hold before
 * storing it. Close uses the time and pose left by the last Feed, so it belongs after the feeding
 * is done. Decode checks header, length and positions, and returns a recording only if they all
 * pass.
 */
#include "game/session/GhostRecording.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace skyramp {

namespace {

// "SKGH", version, rate, car, reserved, sample count, finish time, first
// position (cm); then per sample the step from the last position (cm) and the
// rotation's x, y, z (w is kept positive and rebuilt). Little-endian.
constexpr char kMagic[4] = {'S', 'K', 'G', 'H'};
constexpr size_t kHeader = GhostRecording::kHeaderBytes;
constexpr size_t kSample = GhostRecording::kSampleBytes;
constexpr float kQuatScale = 32767.0f;

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint16_t Get16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int16_t Clamp16(int v) {
  return static_cast<int16_t>(std::clamp(v, int{std::numeric_limits<int16_t>::min()},
                                         int{std::numeric_limits<int16_t>::max()}));
}

glm::ivec3 ToCm(const glm::vec3& p) {
  // A pose far outside any level (or not a number) is held at the grid's edge.
  const auto cm = [](float v) {
    // NaN and infinity become 0. Finite values are clamped before the cast, because converting a
    // double outside int's range is undefined; 1.234 m becomes 123.
    const double d = std::isfinite(v) ? std::round(static_cast<double>(v) * 100.0) : 0.0;
    return static_cast<int>(std::clamp(d, -2.0e9, 2.0e9));
  };
  return {cm(p.x), cm(p.y), cm(p.z)};
}

glm::vec3 FromCm(const glm::ivec3& c) {
  return glm::vec3(c) * 0.01f;
}

glm::i16vec3 PackRotation(glm::quat q) {
  const float len = glm::length(q);
  // A zero-length or non-finite quaternion becomes the identity instead of being divided by its
  // length.
  q = std::isfinite(len) && len > 1e-6f ? q / len : glm::quat(1, 0, 0, 0);
  // q and -q are the same rotation, so flipping the sign loses nothing and lets UnpackRotation
  // take the positive root for w.
  if (q.w < 0.0f) q = -q;
  const auto pack = [](float v) { return Clamp16(static_cast<int>(std::lround(v * kQuatScale))); };
  return {pack(q.x), pack(q.y), pack(q.z)};
}

glm::quat UnpackRotation(const glm::i16vec3& v) {
  const glm::vec3 xyz = glm::vec3(v) / kQuatScale;
  // Rounding, or arbitrary decoded bytes, can push the squared sum past 1; the floor at 0 keeps
  // the root from giving NaN, and normalizing restores unit length.
  const float w = std::sqrt(std::max(0.0f, 1.0f - glm::dot(xyz, xyz)));
  return glm::normalize(glm::quat(w, xyz.x, xyz.y, xyz.z));
}

}  // namespace

void GhostRecording::Add(const GhostPose& pose) {
  const glm::ivec3 cm = ToCm(pose.position);
  if (!haveLast_) {
    lastCm_ = cm;
    haveLast_ = true;
  } else {
    // A step beyond 327 m (a recover across the level) catches up over the next samples.
    const glm::ivec3 d = cm - lastCm_;
    // The anchor moves by the clamped step, not straight to the target, so the remainder carries
    // over: a 500 m jump along one axis moves 32767 cm now and 17233 cm on the next sample.
    lastCm_ += glm::ivec3(Clamp16(d.x), Clamp16(d.y), Clamp16(d.z));
  }
  poses_.push_back({FromCm(lastCm_), UnpackRotation(PackRotation(pose.rotation))});
}

void GhostRecording::Feed(float t, const GhostPose& pose) {
  if (!std::isfinite(t) || poses_.size() >= kMaxSamples) return;
  // Worked out before the loop, since Add changes the state it reads. On the first feed there is
  // no earlier pose to blend from, so each grid time already reached gets this pose.
  const bool first = poses_.empty() && lastT_ == 0.0f && !haveLast_;
  // One feed may yield no samples or several. With feeds at 0.18 s and then 0.43 s, the second
  // adds samples for 0.2, 0.3 and 0.4 s, with k of 0.08, 0.48 and 0.88.
  while (poses_.size() < kMaxSamples) {
    const float at = static_cast<float>(poses_.size()) / kRateHz;
    if (at > t) break;
    // A clock that has not advanced takes the pose as it is, which also keeps the division below
    // from having a zero or negative divisor.
    if (first || t <= lastT_) {
      Add(pose);
    } else {
      const float k = std::clamp((at - lastT_) / (t - lastT_), 0.0f, 1.0f);
      Add({glm::mix(lastPose_.position, pose.position, k),
           glm::slerp(lastPose_.rotation, pose.rotation, k)});
    }
  }
  lastT_ = t;
  lastPose_ = pose;
}

void GhostRecording::Close(const glm::vec3& velocity) {
  if (poses_.empty() || poses_.size() >= kMaxSamples) return;
  const float at = static_cast<float>(poses_.size()) / kRateHz;
  // Distance in time to the next grid step. After a last feed at 0.43 s the next sample is due at
  // 0.5 s, so the car is carried on for 0.07 s.
  const float ahead = at - lastT_;
  if (ahead <= 0.0f || !std::isfinite(glm::dot(velocity, velocity))) return;
  Add({lastPose_.position + velocity * ahead, lastPose_.rotation});
}

GhostPose GhostRecording::PoseAt(float t) const {
  if (poses_.empty()) return {};
  const float last = static_cast<float>(poses_.size() - 1);
  // Position in sample units: t = 0.25 s gives f = 2.5, halfway between samples 2 and 3. Clamping
  // first keeps the cast to size_t from seeing a negative value.
  const float f = std::isfinite(t) ? std::clamp(t * kRateHz, 0.0f, last) : 0.0f;
  const size_t i = static_cast<size_t>(f);
  if (i + 1 >= poses_.size()) return poses_.back();
  const float k = f - static_cast<float>(i);
  const GhostPose& a = poses_[i];
  const GhostPose& b = poses_[i + 1];
  return {glm::mix(a.position, b.position, k), glm::slerp(a.rotation, b.rotation, k)};
}

std::string GhostRecording::Encode() const {
  std::string out;
  out.reserve(kHeader + poses_.size() * kSample);
  out.append(kMagic, sizeof kMagic);
  Put16(out, kVersion);
  Put16(out, static_cast<uint16_t>(kRateHz));
  Put16(out, static_cast<uint16_t>(std::clamp(car_, 0, 0xFFFF)));
  Put16(out, 0);
  Put32(out, static_cast<uint32_t>(poses_.size()));
  Put32(out, std::bit_cast<uint32_t>(finishTime));
  // Starting from the first sample's own position makes its step zero; Decode relies on this by
  // adding a step for every sample, the first included.
  glm::ivec3 at = poses_.empty() ? glm::ivec3(0) : ToCm(poses_.front().position);
  for (int i = 0; i < 3; ++i) Put32(out, static_cast<uint32_t>(at[i]));
  for (const GhostPose& p : poses_) {
    const glm::ivec3 cm = ToCm(p.position);
    const glm::ivec3 d = cm - at;
    at = cm;
    for (int i = 0; i < 3; ++i) Put16(out, static_cast<uint16_t>(Clamp16(d[i])));
    const glm::i16vec3 r = PackRotation(p.rotation);
    for (int i = 0; i < 3; ++i) Put16(out, static_cast<uint16_t>(r[i]));
  }
  return out;
}

std::optional<GhostRecording> GhostRecording::Decode(std::string_view bytes, std::string& error) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The length is tested first, so neither the memcmp nor the header reads below run past a short
  // input.
  if (bytes.size() < kHeader || std::memcmp(p, kMagic, sizeof kMagic) != 0) {
    error = "not a ghost recording";
    return std::nullopt;
  }
  const uint16_t version = Get16(p + 4);
  if (version != kVersion) {
    error = "recording format " + std::to_string(version) + " (this build reads " +
            std::to_string(kVersion) + ")";
    return std::nullopt;
  }
  if (Get16(p + 6) != kRateHz) {
    error = "recorded at " + std::to_string(Get16(p + 6)) + " Hz, not " + std::to_string(kRateHz);
    return std::nullopt;
  }
  const uint32_t count = Get32(p + 12);
  // Capping the count here also bounds the reserve below.
  if (count == 0 || count > kMaxSamples) {
    error = "holds " + std::to_string(count) + " samples";
    return std::nullopt;
  }
  // The exact length match keeps the sample loop inside the buffer; 3 samples need 32 + 36 = 68
  // bytes.
  if (bytes.size() != kHeader + size_t{count} * kSample) {
    error = "is " + std::to_string(bytes.size()) + " bytes, not the " +
            std::to_string(kHeader + size_t{count} * kSample) + " its " + std::to_string(count) +
            " samples take";
    return std::nullopt;
  }
  GhostRecording r(Get16(p + 8));
  r.finishTime = std::bit_cast<float>(Get32(p + 16));
  if (!std::isfinite(r.finishTime) || r.finishTime <= 0.0f) {
    error = "has no finish time";
    return std::nullopt;
  }
  // Every step is checked against the edge, so the sum never leaves 32 bits.
  constexpr int64_t kEdge = 2000000000;
  // Widened to 64 bits because the absolute value of the lowest 32-bit integer does not fit in 32
  // bits.
  const auto offMap = [](const glm::ivec3& c) {
    return std::abs(int64_t{c.x}) > kEdge || std::abs(int64_t{c.y}) > kEdge ||
           std::abs(int64_t{c.z}) > kEdge;
  };
  glm::ivec3 at;
  for (int i = 0; i < 3; ++i) at[i] = static_cast<int32_t>(Get32(p + 20 + 4 * i));
  if (offMap(at)) {
    error = "starts off the map";
    return std::nullopt;
  }
  r.poses_.reserve(count);
  const unsigned char* s = p + kHeader;
  for (uint32_t n = 0; n < count; ++n, s += kSample) {
    glm::i16vec3 rot;
    for (int i = 0; i < 3; ++i) {
      at[i] += static_cast<int16_t>(Get16(s + 2 * i));
      rot[i] = static_cast<int16_t>(Get16(s + 6 + 2 * i));
    }
    if (offMap(at)) {
      error = "runs off the map";
      return std::nullopt;
    }
    r.poses_.push_back({FromCm(at), UnpackRotation(rot)});
  }
  return r;
}

}  // namespace skyramp
