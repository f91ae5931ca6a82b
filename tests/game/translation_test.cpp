// SPDX-License-Identifier: GPL-3.0-or-later
// The game in another language through the real scenes: the main menu, a
// level's HUD and the complete panel show the catalogue's texts (the tests'
// German fixture) or the pseudo-language's; the LANGUAGE page switches at
// once and keeps the choice; what the profile saves is the same in every language.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/settings/language_choice.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/ui.h"
#include "tests/game/level_fixture.h"
#include "tests/game/menu_helpers.h"
#include "tests/test_support.h"

namespace {

// The label of a button (its first child's text), or an object's own text.
std::string LabelOf(sky::World& world, const std::string& path) {
  sky::GameObject* o = skytest::FindAny(world, path);
  if (!o) return "<no " + path + ">";
  if (auto* t = o->GetComponent<sky::Text>()) return t->text;
  if (auto* t = o->GetComponentInChildren<sky::Text>(true)) return t->text;
  return "<no text in " + path + ">";
}

class Translated : public skytest::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    sky::SetLocaleDir(SKYRAMP_TEST_LOCALE_DIR);
  }
  void TearDown() override {
    sky::SetLanguage(sky::kEnglish);
    sky::SetLocaleDir("");
    LevelTest::TearDown();
  }
};

TEST_F(Translated, TheMainMenuALevelsHudAndTheCompletePanelShowTheCatalogues) {
  ASSERT_TRUE(sky::SetLanguage("de"));
  {
    auto menu = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
    EXPECT_EQ(LabelOf(*menu, "Play"), "SPIELEN");
    EXPECT_EQ(LabelOf(*menu, "Setting"), "EINSTELLUNGEN");
    EXPECT_EQ(LabelOf(*menu, "Exit"), "EXIT");  // the fixture lacks it: English
  }
  Open();
  EXPECT_EQ(gp().levelNumber->text, "Level: 1");
  EXPECT_EQ(LabelOf(*world, "Panels/UpperBar/ScoreCaption"), "PUNKTE");
  FinishAt(20.0f);
  EXPECT_EQ(LabelOf(*world, "Panels/CompletePanel/Card/Title"), "LEVEL GESCHAFFT!");
  EXPECT_EQ(LabelOf(*world, "Panels/CompletePanel/Card/ClaimButtons/Claim"), "EINSAMMELN");
  EXPECT_EQ(LabelOf(*world, "Panels/CompletePanel/Card/ScoreCaption"), "PUNKTE");
}

TEST_F(Translated, InThePseudoLanguageEverySceneTextWithWordsIsLengthened) {
  ASSERT_TRUE(sky::SetLanguage(sky::kPseudoLanguage));
  Open();
  FinishAt(20.0f);
  int texts = 0;
  for (sky::GameObject* o : world->objects())
    for (sky::Text* t : o->GetComponents<sky::Text>()) {
      if (t->english.empty() || t->text != t->translated) continue;  // numbers, texts the code wrote
      const bool words = std::any_of(t->english.begin(), t->english.end(), [](char c) { return std::isalpha(c); });
      if (!words) continue;
      ++texts;
      EXPECT_EQ(t->text.front(), '[') << o->Path() << ": " << t->text;
    }
  EXPECT_GT(texts, 20);
  EXPECT_EQ(gp().levelNumber->text.front(), '[');
  EXPECT_EQ(LabelOf(*world, "Panels/CompletePanel/Card/Title").front(), '[');
}

// The same play in three languages: the same keys with the same values.
TEST_F(Translated, WhatTheProfileSavesIsTheSameInEveryLanguage) {
  std::map<std::string, std::map<std::string, std::string>> saved;
  for (const char* lang : {"en", "de", "qps"}) {
    SCOPED_TRACE(lang);
    ASSERT_TRUE(sky::SetLanguage(lang));
    world = skytest::MakeWorld();
    prefs().SetInt("earn", 20000);
    Open();
    FinishAt(20.0f);
    Press("Claim");
    Run(1.05);
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : prefs().Values()) {
      if (key == skyramp::kLanguageKey) continue;
      values[key] = prefs().GetString(key) + "|" + std::to_string(prefs().GetFloat(key));
    }
    saved[lang] = values;
  }
  EXPECT_EQ(saved["de"], saved["en"]);
  EXPECT_EQ(saved["qps"], saved["en"]);
  EXPECT_GT(saved["en"].size(), 5u);
}

TEST_F(Translated, TheLanguagePageSwitchesAtOnceAndKeepsTheChoice) {
  auto menu = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  ASSERT_TRUE(menutest::Press(*menu, "Setting"));
  ASSERT_TRUE(menutest::Press(*menu, "Language"));
  skytest::RunFor(*menu, 0.2);
  EXPECT_TRUE(menutest::Shown(*menu, "Canvas/LanguagePanel"));
  // Only what can be shown is offered: the fixture folder holds German and Russian.
  EXPECT_TRUE(menutest::Shown(*menu, "Canvas/LanguagePanel/Box/Lang_de"));
  EXPECT_FALSE(menutest::Shown(*menu, "Canvas/LanguagePanel/Box/Lang_fr"));
  EXPECT_EQ(LabelOf(*menu, "Canvas/LanguagePanel/Box/Lang_de"), "Deutsch");
  EXPECT_EQ(LabelOf(*menu, "Canvas/LanguagePanel/Box/Lang_ru"), "\u0420\u0443\u0441\u0441\u043a\u0438\u0439");

  ASSERT_TRUE(menutest::Press(*menu, "Lang_de"));
  EXPECT_EQ(menu->store().GetString("Language"), "de");
  EXPECT_EQ(sky::CurrentLanguage(), "de");
  // The open screens change with it: the menu under the panel and the page's own title.
  EXPECT_EQ(LabelOf(*menu, "Play"), "SPIELEN");
  EXPECT_EQ(LabelOf(*menu, "Canvas/SettingPanel/Box/Title"), "EINSTELLUNGEN");
  EXPECT_EQ(LabelOf(*menu, "Canvas/LanguagePanel/Box/Title"), "SPRACHE");

  // System: the tests run under the C locale, which is English.
  ASSERT_TRUE(menutest::Press(*menu, "Lang_System"));
  EXPECT_EQ(menu->store().GetString("Language"), "System");
  EXPECT_EQ(LabelOf(*menu, "Play"), "PLAY");
  ASSERT_TRUE(menutest::Press(*menu, "LanguageBack"));
  EXPECT_FALSE(menutest::Shown(*menu, "Canvas/LanguagePanel"));
}

// One English word with two meanings is translated by its context: the
// garage's STEERING upgrade and the CONTROLS page's STEERING mode, also after
// a change of language.
TEST_F(Translated, AWordWithTwoMeaningsIsTranslatedByItsContext) {
  ASSERT_TRUE(sky::SetLanguage("de"));
  auto menu = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  const std::string upgrade = "Canvas/CarBg/CarInfo/Stats0/Steering/Name";
  const std::string mode = "Canvas/ControlsPanel/Box/SteeringLabel";
  EXPECT_EQ(LabelOf(*menu, upgrade), "LENKUNG");
  EXPECT_EQ(LabelOf(*menu, mode), "STEUERUNG");
  ASSERT_TRUE(sky::SetLanguage("en"));
  sky::RetranslateSceneTexts(*menu);
  EXPECT_EQ(LabelOf(*menu, mode), "STEERING");
  ASSERT_TRUE(sky::SetLanguage("de"));
  sky::RetranslateSceneTexts(*menu);
  EXPECT_EQ(LabelOf(*menu, mode), "STEUERUNG");
  EXPECT_EQ(LabelOf(*menu, upgrade), "LENKUNG");
  // A context the catalogue lacks takes the plain translation, a text it lacks stays English;
  // the pseudo-language lengthens the English alike.
  EXPECT_STREQ(sky::TrC("a context nobody wrote", "STEERING"), "LENKUNG");
  EXPECT_STREQ(sky::TrC("a context nobody wrote", "EXIT"), "EXIT");
  ASSERT_TRUE(sky::SetLanguage(sky::kPseudoLanguage));
  EXPECT_STREQ(sky::TrC("how the car is steered: buttons, wheel or tilt", "STEERING"), sky::Tr("STEERING"));
}

TEST_F(Translated, AStoredLanguageThatCannotBeShownIsLoggedAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void(sky::ProfileStore&)> store;
  };
  const Case cases[] = {
      {"a language with no catalogue", [](sky::ProfileStore& p) { p.SetString("Language", "fr"); }},
      {"a number", [](sky::ProfileStore& p) { p.SetInt("Language", 3); }},
      {"nonsense", [](sky::ProfileStore& p) { p.SetString("Language", "../../etc"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = skytest::MakeWorld();
    c.store(prefs());
    const std::string before = prefs().GetString("Language") + std::to_string(prefs().GetInt("Language"));
    EXPECT_EQ(skyramp::StoredLanguageChoice(prefs()), skyramp::kSystemChoice);
    EXPECT_TRUE(sky::Log::Contains("the system's language is used"));
    EXPECT_EQ(prefs().GetString("Language") + std::to_string(prefs().GetInt("Language")), before);
  }
  world = skytest::MakeWorld();
  prefs().SetString("Language", "ru");
  EXPECT_EQ(skyramp::StoredLanguageChoice(prefs()), "ru");
}

}  // namespace
