// SPDX-License-Identifier: GPL-3.0-or-later
// The translation call on gettext's catalogues: which language the system's
// settings pick, texts and plurals from a catalogue with English where it has
// none, a broken or missing catalogue refused, the pseudo-language, numbers.
#include "platform/translate.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

// Every test leaves the game in English, as it found it.
struct TranslateTest : testing::Test {
  // The directory and the language are shared by the whole process, so what one test sets would
  // still hold in the next.
  void SetUp() override { sky::SetLocaleDir(SKYRAMP_TEST_LOCALE_DIR); }
  void TearDown() override {
    sky::SetLanguage(sky::kEnglish);
    sky::SetLocaleDir("");
  }
};

// Binary mode matters: a .mo file holds zero bytes and raw integers, which newline translation on
// some platforms would alter.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream b;
  b << in.rdbuf();
  return b.str();
}

std::string FixtureMo(const std::string& lang) {
  return std::string(SKYRAMP_TEST_LOCALE_DIR) + "/" + lang + "/LC_MESSAGES/skyramp.mo";
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// LANGUAGE is looked at first, then LC_ALL, LC_MESSAGES and LANG. The list of languages is passed
// in, so the result does not depend on which catalogues are installed.
TEST_F(TranslateTest, TheSystemsSettingsPickALanguageAsGettextReadsThem) {
  const std::vector<std::string> available = {"de", "fr", "pt_BR", "ru"};
  struct Case {
    std::map<std::string, std::string> env;
    std::string want;
  };
  const Case cases[] = {
      {{}, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "de_AT@euro"}}, "de"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "ru"},
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "de"},
      // LANGUAGE is a list: the first one there is wins, a language alone finds its country's.
      {{{"LANGUAGE", "xx:pt_BR:de"}, {"LANG", "de_DE.UTF-8"}}, "pt_BR"},
      {{{"LANGUAGE", "pt"}, {"LANG", "en_US.UTF-8"}}, "pt_BR"},
      {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, "en"},
      {{{"LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, "ru"},
      // The C locale means English, and gettext ignores LANGUAGE under it.
      {{{"LANGUAGE", "de"}, {"LANG", "C"}}, "en"},
      {{{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}, {"LANG", "ru_RU"}}, "en"},
      {{{"LANG", "ja_JP.UTF-8"}}, "en"},
      {{{"LANG", "fr_CA.UTF-8"}}, "fr"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    // This stands in for getenv: an unset variable gives null and an empty one gives "". Both
    // occur in the cases, and an empty LANGUAGE has to fall through to LANG. The pointers stay
    // good because c.env outlives the call.
    const std::string got = sky::SystemLanguage(available, [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.want) << shown;
  }
}

// Texts are looked up by their English wording, placeholders included, and filled afterwards.
// Filling "Level : %1" first would give a key that no catalogue has.
TEST_F(TranslateTest, ACatalogueShowsItsTextsWithEnglishWhereItHasNone) {
  ASSERT_TRUE(sky::SetLanguage("de"));
  EXPECT_EQ(sky::CurrentLanguage(), "de");
  EXPECT_STREQ(sky::Tr("PLAY"), "SPIELEN");
  EXPECT_STREQ(sky::Tr("SETTINGS"), "EINSTELLUNGEN");
  EXPECT_STREQ(sky::Tr("EXIT"), "EXIT");  // not in the catalogue
  EXPECT_STREQ(sky::Tr(""), "");          // never the catalogue's header
  EXPECT_EQ(sky::Fill(sky::Tr("Level : %1"), {"3"}), "Level: 3");
  // Another language at once, then back to English.
  ASSERT_TRUE(sky::SetLanguage("ru"));
  EXPECT_STREQ(sky::Tr("PLAY"), "\u0418\u0413\u0420\u0410\u0422\u042c");
  EXPECT_STREQ(sky::Tr("SETTINGS"), "SETTINGS");
  ASSERT_TRUE(sky::SetLanguage("en"));
  EXPECT_STREQ(sky::Tr("PLAY"), "PLAY");
}

// Russian has three forms. 1 and 21 take the first, 3 and 22 the second, and 5, 11 and 112 the
// third: 11 and 112 end in 1 and 2 but belong with the teens. TrN only picks the form, so %1 is
// still in the expected text.
TEST_F(TranslateTest, PluralsFollowTheLanguagesOwnForms) {
  const char* one = "Buy this car for %1 coin?";
  const char* many = "Buy this car for %1 coins?";
  struct Case {
    const char* lang;
    unsigned long n;
    std::string want;
  };
  // The sentence is the same in all three Russian forms up to the noun, so the cases add just the
  // ending that differs.
  const std::string ru1 = "\u041a\u0443\u043f\u0438\u0442\u044c \u044d\u0442\u0443 \u043c\u0430\u0448\u0438\u043d\u0443 \u0437\u0430 %1 ";
  const Case cases[] = {
      {"en", 1, one},
      {"en", 0, many},
      {"de", 1, "Dieses Auto f\u00fcr %1 M\u00fcnze kaufen?"},
      {"de", 2, "Dieses Auto f\u00fcr %1 M\u00fcnzen kaufen?"},
      {"ru", 1, ru1 + "\u043c\u043e\u043d\u0435\u0442\u0443?"},
      {"ru", 21, ru1 + "\u043c\u043e\u043d\u0435\u0442\u0443?"},
      {"ru", 3, ru1 + "\u043c\u043e\u043d\u0435\u0442\u044b?"},
      {"ru", 22, ru1 + "\u043c\u043e\u043d\u0435\u0442\u044b?"},
      {"ru", 5, ru1 + "\u043c\u043e\u043d\u0435\u0442?"},
      {"ru", 11, ru1 + "\u043c\u043e\u043d\u0435\u0442?"},
      {"ru", 112, ru1 + "\u043c\u043e\u043d\u0435\u0442?"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sky::SetLanguage(c.lang));
    EXPECT_EQ(sky::TrN(one, many, c.n), c.want) << c.lang << " " << c.n;
  }
}

TEST_F(TranslateTest, AMissingOrBrokenCatalogueIsRefusedWithALogLineAndEnglishShown) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skyramp-locale-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "xx" / "LC_MESSAGES");
  // The good catalogue is read by its full path, so it does not matter that the locale directory
  // is changed further down.
  const std::string good = ReadAll(FixtureMo("de"));
  // With more than 100 bytes, half the file is still longer than the 28-byte .mo header, so the
  // damage lies in what follows the header.
  ASSERT_GT(good.size(), 100u);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // SetLanguage opens the file.
  std::ofstream(dir / "xx" / "LC_MESSAGES" / "skyramp.mo", std::ios::binary) << good.substr(0, good.size() / 2);
  sky::SetLocaleDir(dir.string());
  // Listing goes by what is on disk and does not check contents: the broken "xx" is listed here
  // and refused only when it is chosen.
  EXPECT_EQ(sky::InstalledLanguages(), std::vector<std::string>{"xx"});

  ASSERT_TRUE(sky::SetLanguage(sky::kPseudoLanguage));  // a language shown before the refusal
  // A refusal does not keep the language that was showing. It falls back to English, which the
  // checks below confirm.
  EXPECT_FALSE(sky::SetLanguage("xx"));
  EXPECT_TRUE(sky::Log::Contains("skyramp.mo is broken"));
  EXPECT_EQ(sky::CurrentLanguage(), "en");
  EXPECT_STREQ(sky::Tr("PLAY"), "PLAY");

  EXPECT_FALSE(sky::SetLanguage("fr"));
  EXPECT_TRUE(sky::Log::Contains("language 'fr' not used: no catalogue"));
  EXPECT_STREQ(sky::Tr("PLAY"), "PLAY");
  std::filesystem::remove_all(dir);
}

// The patched offsets follow the .mo header: the string count is at byte 8, the table of originals
// at 12, the table of translations at 16 and the hash table's size at 20. Each damaged copy
// changes one field or cuts the file short.
TEST_F(TranslateTest, TheMoCheckFindsEveryKindOfDamage) {
  const std::string good = ReadAll(FixtureMo("de"));
  ASSERT_EQ(sky::CheckMoFile(good), "");
  // Each call patches a fresh copy, so the damage in one case does not reach another.
  auto with = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  // Each entry in this table is a length followed by an offset, 4 bytes each. Writing at originals
  // changes the first string's length, and at originals + 4 where it starts.
  uint32_t originals;
  std::memcpy(&originals, good.data() + 12, 4);
  struct Case {
    std::string name;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"empty", "", "too short"},
      {"a header cut short", good.substr(0, 20), "too short"},
      {"not a catalogue", std::string(64, 'x'), "wrong magic number"},
      {"a count past the end", with(8, 0x10000000u), "string tables run past the end"},
      {"a table past the end", with(16, static_cast<uint32_t>(good.size())), "string tables run past the end"},
      {"a hash table past the end", with(20, 0x01000000u), "hash table runs past the end"},
      {"a string past the end", with(originals + 4, static_cast<uint32_t>(good.size() - 2)),
       "runs past the end of the file"},
      {"a string too long", with(originals, 0xFFFFFFF0u), "runs past the end of the file"},
      {"a file cut in the strings", good.substr(0, good.size() - 3), "runs past the end of the file"},
  };
  for (const Case& c : cases) {
    const std::string why = sky::CheckMoFile(c.bytes);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

TEST_F(TranslateTest, ThePseudoLanguageLengthensAndAccentsButKeepsKeysValuesAndNumbers) {
  ASSERT_TRUE(sky::SetLanguage(sky::kPseudoLanguage));
  for (const std::string english : {"PLAY", "Hold GAS or {Up} to drive!", "Level : %1",
                                    "Tap PLAY to open the garage\nthen drive", "OK"}) {
    const std::string shown = sky::Tr(english.c_str());
    SCOPED_TRACE(english + " -> " + shown);
    // Whole numbers are used to ask for at least 1.4 times the length. "PLAY" has 4 characters, so
    // 56 is needed and 6 characters are enough. Counting bytes would let the accents alone pass
    // for added length.
    EXPECT_GE(Utf8Length(shown) * 10, Utf8Length(english) * 14);
    EXPECT_EQ(shown.front(), '[');
    EXPECT_EQ(shown.back(), ']');
    EXPECT_EQ(shown.find(english), std::string::npos);  // accented: an untranslated text stands out
    // A key name, a value's slot and a line break must come through unaltered, or Fill and the
    // code that reads {Up} would no longer find them.
    for (const char* kept : {"{Up}", "%1", "\n"})
      if (english.find(kept) != std::string::npos) {
        EXPECT_NE(shown.find(kept), std::string::npos) << kept;
      }
  }
  // Comparing two char pointers with EXPECT_EQ compares addresses. EXPECT_STREQ would also pass
  // for two separate copies.
  EXPECT_EQ(sky::Tr("PLAY"), sky::Tr("PLAY"));  // one lasting text, not a new one each call
  // A text without letters has nothing to accent, so it comes back without brackets too.
  EXPECT_STREQ(sky::Tr("120"), "120");
  EXPECT_STREQ(sky::Tr("<"), "<");
  // The accented plural starts at index 1, right after the opening bracket.
  EXPECT_EQ(sky::TrN("%1 coin", "%1 coins", 2).find("%1 \u00e7\u00f6\u00ee\u00f1\u0161"), 1u);
}

// English is not grouped at all. German leaves 9999 whole but writes 12500 as 12.500. Russian
// groups with a no-break space, so a number cannot be split across lines, and the minus sign is
// not counted as a digit: -100000 becomes -100, the space, then 000.
TEST_F(TranslateTest, NumbersAreWrittenAsTheLanguageWritesThem) {
  struct Case {
    const char* lang;
    long long count;
    std::string grouped;
    std::string decimal;  // 1.5 to two places
  };
  const Case cases[] = {
      {"en", 12500, "12500", "1.50"},       {"en", -1234567, "-1234567", "1.50"},
      {"de", 12500, "12.500", "1,50"},      {"de", 9999, "9999", "1,50"},
      {"de", 1234567, "1.234.567", "1,50"}, {"ru", 12500, "12\u00a0500", "1,50"},
      {"ru", -100000, "-100\u00a0000", "1,50"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sky::SetLanguage(c.lang));
    EXPECT_EQ(sky::FormatCount(c.count), c.grouped) << c.lang;
    EXPECT_EQ(sky::FormatDecimal(1.5, 2), c.decimal) << c.lang;
  }
}

// Fill does not depend on the language, so this test needs no fixture. Values go in by number and
// not by position, and a percent sign with no digit after it is kept as text.
TEST(Translate, FillPutsEachValueWhereTheTextWantsIt) {
  EXPECT_EQ(sky::Fill("%2 of %1", {"3", "10"}), "10 of 3");
  EXPECT_EQ(sky::Fill("Locked (%1%)", {"40"}), "Locked (40%)");
  EXPECT_EQ(sky::Fill("%1 and %3", {"a"}), "a and %3");  // a value that is not given stays visible
  EXPECT_EQ(sky::Fill("100%", {}), "100%");
}

}  // namespace
