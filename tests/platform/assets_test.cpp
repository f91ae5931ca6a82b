// SPDX-License-Identifier: GPL-3.0-or-later
// The asset cache: WAV clips, JSON materials, load-once caching, and the
// errors bad files give. Fixture files are written into a fresh temp folder.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Builds small WAV and JSON files byte by byte, writes them into a temporary folder and checks
// what the asset cache makes of them. The byte helpers feed a WAV builder whose output can be well
// formed, cut short or given an unsupported format; the fixture owns the folder and a cache rooted
// there. Tests write a file first and then load it, comparing the asset or the error text. Since
// the cache remembers results, failures included, each case uses its own path.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Lowest byte first, as RIFF files need, whatever the byte order of the machine: 44100 is 0xAC44
// and becomes 44 AC 00 00.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Reads exactly four characters and writes no terminator, so shorter names need padding, as in
// "fmt " with its space.
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// The test tables fill this by position, as in {1, 2, 48000, 16, true}, so the order of the fields
// matters as much as their names.
struct WavFormat {
  uint16_t format = 1;  // 1 PCM, 3 float
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  bool extraChunk = false;  // an odd-sized chunk before the data, as tools write
};

// Puts the chunks together in file order. The format is written as given, with no check, so that
// tests can ask for files the cache must refuse.
Bytes Wav(const WavFormat& s, const Bytes& payload) {
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // patched below
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  // The size of the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
  Put32(b, 16);
  Put16(b, s.format);
  Put16(b, s.channels);
  Put32(b, s.rate);
  // Bytes for one sample on all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
  const uint16_t block = static_cast<uint16_t>(s.channels * s.bits / 8);
  Put32(b, s.rate * block);
  Put16(b, block);
  Put16(b, s.bits);
  if (s.extraChunk) {
    PutTag(b, "LIST");
    // The length says 3 although four bytes follow, because RIFF leaves the pad byte out of it. A
    // reader that does not skip the pad looks for the "data" tag one byte too early.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
  }
  PutTag(b, "data");
  Put32(b, static_cast<uint32_t>(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  // The length leaves out the "RIFF" tag and the length field itself. Four mono 16-bit samples
  // make a file of 52 bytes, so 44 is stored. It is known only now that all chunks are in place.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

Bytes Pcm16(std::initializer_list<int16_t> samples) {
  Bytes b;
  // The cast keeps the bit pattern of negative samples: -32768 becomes 0x8000 and is written as 00
  // 80.
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

Bytes Float32(std::initializer_list<float> samples) {
  Bytes b;
  for (float f : samples) {
    uint32_t raw;
    // Copies the bits and does not convert the number: 1.0f is stored as 0x3F800000, not as the
    // integer 1.
    std::memcpy(&raw, &f, 4);
    Put32(b, raw);
  }
  return b;
}

// Counts matching lines, not matches within a line. The fixture clears the log before each test,
// so lines from earlier tests are not counted.
int CountLog(const std::string& text) {
  int n = 0;
  for (const std::string& line : sky::Log::Recent())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

class AssetsTest : public ::testing::Test {
 protected:
  // The process id and the test name go into the folder name, so test processes running side by
  // side do not delete each other's files.
  AssetsTest()
      : dir(fs::temp_directory_path() /
            ("skyramp-assets-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        cache(dir.string()) {
    // Clears what a run that ended before its destructor may have left under the same name.
    fs::remove_all(dir);
    fs::create_directories(dir / "sounds");
    fs::create_directories(dir / "materials");
    sky::Log::ClearRecent();
  }
  ~AssetsTest() override { fs::remove_all(dir); }

  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be loaded straight away.
  void Write(const std::string& relative, const Bytes& bytes) {
    std::ofstream(dir / relative, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative) << text;
  }

  // Must stay declared before the cache, which is built from it; members are initialised in the
  // order of their declaration.
  fs::path dir;
  sky::AssetCache cache;
};

TEST_F(AssetsTest, ReadsWavClipsToMonoFloat) {
  const struct {
    const char* name;
    WavFormat format;
    Bytes payload;
    // Sixteen-bit samples are divided by 32768, so -32768 gives exactly -1 while 32767 stays just
    // below 1. The first stereo pair, 16384 and 0, has the mean 8192 and gives 0.25. All these
    // values fit a float exactly, which is why they can be compared with ==.
    std::vector<float> expected;
  } cases[] = {
      {"mono16",
       {1, 1, 22050, 16, false},
       Pcm16({0, 16384, -32768, 32767}),
       {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
      // Stereo is mixed down to the mean of the two channels.
      {"stereo16", {1, 2, 48000, 16, true}, Pcm16({16384, 0, -16384, -16384}), {0.25f, -0.5f}},
      {"float32", {3, 1, 44100, 32, false}, Float32({0.125f, -0.75f}), {0.125f, -0.75f}},
      {"float32stereo", {3, 2, 8000, 32, true}, Float32({1.0f, 0.0f, 0.5f, 0.25f}), {0.5f, 0.375f}},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("sounds/") + c.name + ".wav";
    Write(path, Wav(c.format, c.payload));
    std::string error;
    sky::AudioClip* clip = cache.LoadClip(path, &error);
    ASSERT_NE(clip, nullptr) << c.name << ": " << error;
    EXPECT_EQ(clip->sampleRate, static_cast<int>(c.format.rate)) << c.name;
    EXPECT_EQ(clip->samples, c.expected) << c.name;
    EXPECT_EQ(clip->path(), path);
    EXPECT_EQ(cache.LoadClip(path), clip) << "loaded once";
  }
}

TEST_F(AssetsTest, BadWavFilesYieldNullAndAreReportedOnce) {
  Bytes truncated = Wav({}, Pcm16({1, 2, 3, 4}));
  // The data chunk still claims 8 bytes but only 5 are left.
  truncated.resize(truncated.size() - 3);
  Bytes noData = Wav({}, {});
  // With an empty payload the last eight bytes are the "data" tag and its length, so the file ends
  // after the format chunk.
  noData.resize(noData.size() - 8);  // drop the data chunk header
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF/WAVE"},
      {"empty", {}, "not a RIFF/WAVE"},
      {"truncated", truncated, "runs past the end"},
      {"nodata", noData, "no data chunk"},
      {"pcm8", Wav({1, 1, 44100, 8, false}, {1, 2}), "unsupported sample format"},
      {"pcm24", Wav({1, 1, 44100, 24, false}, {1, 2, 3}), "unsupported sample format"},
      {"surround", Wav({1, 6, 44100, 16, false}, Pcm16({0, 0, 0, 0, 0, 0})), "6 channels"},
      {"norate", Wav({1, 1, 0, 16, false}, Pcm16({0})), "sample rate"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("sounds/") + c.name + ".wav";
    Write(path, c.bytes);
    std::string error;
    EXPECT_EQ(cache.LoadClip(path, &error), nullptr) << c.name;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A second try gives the same answer without another log line.
    std::string again;
    EXPECT_EQ(cache.LoadClip(path, &again), nullptr);
    EXPECT_EQ(again, error);
    // Two loads, one line: the failure is remembered along with its text.
    EXPECT_EQ(CountLog(path), 1) << c.name;
  }

  std::string error;
  EXPECT_EQ(cache.LoadClip("sounds/missing.wav", &error), nullptr);
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  EXPECT_NE(error.find(cache.FullPath("sounds/missing.wav")), std::string::npos) << error;
}

TEST_F(AssetsTest, ReadsMaterials) {
  Write("materials/road.json", std::string(R"({
    "color": "#FF8000", "horizonColor": [0.5, 0.25, 1.0, 0.5], "texture": "asphalt",
    "textureOffset": [0.5, 2], "textureScale": [4, 1], "unlit": true, "fog": false, "vertexFog": true })"));
  std::string error;
  sky::Material* m = cache.LoadMaterial("materials/road.json", &error);
  ASSERT_NE(m, nullptr) << error;
  // The middle pair of the hex colour is 80, which is 128 of 255. Six digits carry no alpha, and
  // the next check expects it to be full.
  EXPECT_FLOAT_EQ(m->color.g, 128 / 255.0f);
  EXPECT_EQ(m->color.a, 1.0f);
  EXPECT_EQ(m->horizonColor, glm::vec4(0.5f, 0.25f, 1.0f, 0.5f));
  EXPECT_EQ(m->texture, "asphalt");
  EXPECT_EQ(m->textureOffset, glm::vec2(0.5f, 2.0f));
  EXPECT_EQ(m->textureScale, glm::vec2(4.0f, 1.0f));
  EXPECT_TRUE(m->unlit);
  EXPECT_FALSE(m->fog);
  EXPECT_TRUE(m->vertexFog);

  // An empty object is valid; each key left out keeps its default, here white, a scale of 1 and
  // fog on.
  Write("materials/plain.json", std::string("{}"));
  sky::Material* plain = cache.LoadMaterial("materials/plain.json");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->color, glm::vec4(1.0f));
  EXPECT_EQ(plain->textureScale, glm::vec2(1.0f));
  EXPECT_TRUE(plain->fog);
}

TEST_F(AssetsTest, BadMaterialsNameFileAndKey) {
  // Far deeper than the 64 levels allowed, so the file has to be refused by its depth and not by
  // running out of stack. The table below keeps a pointer into this string, which must therefore
  // outlive it.
  const std::string deep(10000, '[');
  const struct {
    const char* name;
    const char* text;
    const char* reason;
  } cases[] = {
      {"unknown", R"({"color": "#FFFFFF", "colour": "#FF0000"})", "unknown key \"colour\""},
      {"bytes", R"({"color": [255, 0, 0]})", "key \"color\""},
      {"badhex", R"({"color": "#GG0000"})", "key \"color\""},
      {"offset", R"({"textureOffset": [1]})", "key \"textureOffset\""},
      {"unlit", R"({"unlit": "yes"})", "key \"unlit\""},
      {"fog", R"({"fog": 0})", "key \"fog\""},
      {"list", R"([1, 2])", "one JSON object"},
      {"syntax", R"({"color": )", "parse error"},
      {"overflow", R"({"color": [1e999, 0, 0]})", "number overflow"},
      {"float range", R"({"textureScale": [1e300, 1]})", "key \"textureScale\""},
      {"nesting", deep.c_str(), "nested more than 64 levels"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("materials/") + c.name + ".json";
    Write(path, std::string(c.text));
    std::string error;
    EXPECT_EQ(cache.LoadMaterial(path, &error), nullptr) << c.name;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(AssetsTest, LoadDispatchesOnTypeAndRefusesMismatches) {
  Write("sounds/click.wav", Wav({}, Pcm16({100, 200})));
  Write("materials/sky.json", std::string(R"({"color": "navy"})"));

  // Load returns a base pointer, so the cast checks which kind of asset was really made.
  EXPECT_NE(dynamic_cast<sky::AudioClip*>(cache.Load("sounds/click.wav", typeid(sky::AudioClip))),
            nullptr);
  EXPECT_NE(dynamic_cast<sky::Material*>(cache.Load("materials/sky.json", typeid(sky::Material))),
            nullptr);

  std::string error;
  // Loaded already as a clip, or a file of the other kind: both are errors.
  EXPECT_EQ(cache.Load("sounds/click.wav", typeid(sky::Material), &error), nullptr);
  EXPECT_NE(error.find("sounds/click.wav"), std::string::npos) << error;
  // The next check only asks for some text, and a message left over from the clip case would
  // satisfy it.
  error.clear();
  EXPECT_EQ(cache.Load("materials/sky.json", typeid(sky::AudioClip), &error), nullptr);
  EXPECT_FALSE(error.empty());
  // The failed request does not spoil the right one.
  EXPECT_NE(cache.LoadClip("sounds/click.wav"), nullptr);

  // Assets made in code are found under their path.
  auto generated = std::make_unique<sky::AudioClip>();
  generated->samples = {0.5f};
  // The cache takes ownership, so the test keeps the plain pointer to compare with. No file is
  // written for this path, so Load can only find the asset in the cache.
  sky::AudioClip* raw = cache.Add("gen/beep", std::move(generated));
  EXPECT_EQ(cache.Load("gen/beep", typeid(sky::AudioClip)), raw);
}

TEST(AssetsPaths, EmptyFolderMeansTheBuiltInAssets) {
  EXPECT_EQ(sky::AssetCache("").dir(), SKYRAMP_ASSET_DIR);
  // The slash at the end of the folder is not doubled when the relative path is joined on.
  EXPECT_EQ(sky::AssetCache("/data/assets/").FullPath("sounds/a.wav"), "/data/assets/sounds/a.wav");
}

}  // namespace
