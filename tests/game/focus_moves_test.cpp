// SPDX-License-Identifier: GPL-3.0-or-later
// Arrows and the d-pad through the real screens and panels: from a button,
// each direction lands on the nearest button that lies that way, never on
// one beside it on the other axis while one lies ahead.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "tests/game/level_fixture.h"
#include "tests/game/menu_helpers.h"

namespace {

using Dir = sky::UiPointerRouter::Direction;

struct Move {
  const char* from;
  Dir d;
  const char* to;
};

std::string Reachable(const sky::UiLayout& layout) {
  std::vector<int> buttons;
  layout.ReachableButtons(buttons);
  std::string out;
  for (int i : buttons) {
    const sky::UiNode& n = layout.nodes()[size_t(i)];
    out += "\n  " + n.object->Path() + " at " + std::to_string(int(n.rect.min.x)) + "," +
           std::to_string(int(n.rect.min.y)) + " - " + std::to_string(int(n.rect.max.x)) + "," +
           std::to_string(int(n.rect.max.y));
  }
  return out;
}

// Each move from its button on the screen as it stands, at 1280 x 720 and on a tall and a wide
// window.
void ExpectMoves(sky::World& world, const std::vector<Move>& moves) {
  for (const glm::vec2 screen :
       {glm::vec2(1280, 720), glm::vec2(1024, 768), glm::vec2(2560, 1080)}) {
    sky::UiLayout layout;
    layout.Build(world, screen);
    for (const Move& m : moves) {
      sky::UiPointerRouter router;
      router.MoveFocus(layout, Dir::Next);  // shows the focus
      const int reachable = [&] {
        std::vector<int> b;
        layout.ReachableButtons(b);
        return int(b.size());
      }();
      for (int k = 0; k < reachable; ++k) {
        const sky::Button* b = router.focused(layout);
        if (b && b->gameObject().name == m.from) break;
        router.MoveFocus(layout, Dir::Next);
      }
      const sky::Button* start = router.focused(layout);
      ASSERT_TRUE(start && start->gameObject().name == m.from)
          << m.from << " cannot take the focus; reachable:" << Reachable(layout);
      router.MoveFocus(layout, m.d);
      const sky::Button* now = router.focused(layout);
      EXPECT_EQ(now ? now->gameObject().name : "-", m.to)
          << "from " << m.from << " direction " << int(m.d) << " at " << screen.x << "x" << screen.y
          << "; reachable:" << Reachable(layout);
    }
  }
}

TEST(FocusMoves, OnTheMainMenuWithItsPromotionTilesAndItsExitPanel) {
  auto w = menutest::Open("Main", [](sky::ProfileStore& p) { p.SetInt("TutStates", 16); });
  // The tiles, as the advert timing shows them.
  skytest::FindAny(*w, "Canvas/MainBg/PromoOne")->SetActive(true);
  skytest::FindAny(*w, "Canvas/MainBg/PromoTwo")->SetActive(true);
  skytest::RunFrames(*w, 1);
  ExpectMoves(*w, {{"PromoOne", Dir::Right, "Play"},
                   {"PromoTwo", Dir::Left, "Play"},
                   {"PromoOne", Dir::Up, "Exit"},
                   {"Exit", Dir::Down, "PromoOne"},
                   {"Exit", Dir::Up, "FreeCoins"},
                   {"Achievements", Dir::Down, "PromoTwo"}});
  menutest::Press(*w, "Exit");
  skytest::RunFor(*w, 0.5);
  ExpectMoves(*w, {{"Yes", Dir::Right, "No"},
                   {"No", Dir::Left, "Yes"},
                   {"Sibling1", Dir::Right, "Sibling2"},
                   {"Sibling1", Dir::Down, "Yes"},
                   {"Sibling4", Dir::Down, "No"}});
}

class FocusMovesInALevel : public skytest::LevelTest {};

TEST_F(FocusMovesInALevel, OnThePausePanelAndTheCompletePanel) {
  prefs().SetInt("TutStates", 16);
  Open();
  Press("Paus");
  Run(3.5);
  ASSERT_TRUE(Shown("Panels/PausePanel"));
  ExpectMoves(*world, {{"Resume", Dir::Down, "Restart"},
                       {"Restart", Dir::Right, "Home"},
                       {"Home", Dir::Up, "Resume"},
                       {"Restart", Dir::Down, "Ghost"},
                       {"Home", Dir::Down, "Ghost"}});
  Press("Resume");
  Run(0.5);
  FinishAt(10.0f);
  Press("Claim");
  Run(1.0);
  ExpectMoves(*world, {{"Next", Dir::Left, "Restart"}, {"Home", Dir::Right, "Restart"}});
}

}  // namespace
