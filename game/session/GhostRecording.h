// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost of a run: the car's pose sampled at a fixed rate of the level
// clock, kept compact (12 bytes a sample) and read defensively, since it
// comes back from the profile file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace skyramp {

struct GhostPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class GhostRecording {
 public:
  static constexpr uint16_t kVersion = 1;
  static constexpr int kRateHz = 10;
  // An hour of driving: anything longer is not a recording of ours.
  static constexpr uint32_t kMaxSamples = 3600u * kRateHz;
  // The encoded form: a fixed header, then 12 bytes a sample. kMaxBytes is the
  // largest recording Decode takes (the scores server refuses longer uploads).
  static constexpr size_t kHeaderBytes = 4 + 2 + 2 + 2 + 2 + 4 + 4 + 3 * 4;
  static constexpr size_t kSampleBytes = 6 * 2;
  static constexpr size_t kMaxBytes = kHeaderBytes + size_t{kMaxSamples} * kSampleBytes;

  GhostRecording() = default;
  explicit GhostRecording(int carIndex) : car_(carIndex) {}

  // Feeds the car's pose at level-clock time `t` (seconds, rising). Samples
  // fall on whole steps of the rate; a step between two feeds is interpolated.
  void Feed(float t, const GhostPose& pose);
  // The clock stopped: one last sample past the last feed, carried on at
  // `velocity`, so the ghost reaches the finish in step with the clock.
  void Close(const glm::vec3& velocity);
  // Where the recorded car was at level-clock time `t`, between the samples
  // around it; held at the first and last sample outside the recording.
  GhostPose PoseAt(float t) const;

  size_t samples() const { return poses_.size(); }
  // The clock time the run finished at (set before encoding).
  float finishTime = 0.0f;
  int car() const { return car_; }

  std::string Encode() const;
  // Null (and `error` says why) for bytes that are not a whole recording of a
  // version this build reads.
  static std::optional<GhostRecording> Decode(std::string_view bytes, std::string& error);

 private:
  int car_ = 0;
  // Poses as they will read back (positions on the centimetre grid, rotations
  // as stored), so recording and playback agree.
  std::vector<GhostPose> poses_;
  glm::ivec3 lastCm_{0};
  bool haveLast_ = false;
  float lastT_ = 0.0f;
  GhostPose lastPose_;
  void Add(const GhostPose& pose);
};

}  // namespace skyramp
