// SPDX-License-Identifier: GPL-3.0-or-later
// The "Main" scene's behaviour: the main menu (settings, exit dialog, free
// coins, games-services buttons, the main-menu steps of the guided first run)
// and the garage, which shows one car at a time, buys locked cars with coins
// after a confirmation and sends the selected car on to "ModeSelection".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class MainMenu : public sky::Behaviour {
 public:
  // --- garage ---------------------------------------------------------------
  std::vector<sky::Ref<sky::GameObject>> vehicalList;  // one car template per car index
  sky::Ref<sky::GameObject> instantiatedCar;           // the car on show
  std::vector<sky::Ref<sky::GameObject>> properties;   // per-car panel
  std::vector<sky::Ref<sky::GameObject>> CarsNames;    // per-car name plate
  std::vector<sky::Ref<sky::Image>> highlighter;       // marks the selected car
  sky::Ref<sky::GameObject> CarParent;                 // the car on show glides to it
  sky::Ref<sky::GameObject> CarPoint;                  // where a shown car is created
  sky::AudioClip* CarAppearenceSound = nullptr;
  std::vector<sky::Ref<sky::Text>> price;  // decimal integer texts; index 0 is never charged
  sky::Ref<sky::Text> priceText;
  sky::Ref<sky::GameObject> priceLabel;
  sky::Ref<sky::GameObject> _lock;
  sky::Ref<sky::GameObject> UnlockPanel;  // purchase confirmation
  sky::Ref<sky::GameObject> lockPanel;    // balance below the price
  sky::Ref<sky::GameObject> leftArrow, rightArow;
  sky::Ref<sky::GameObject> nextbtn;  // the select/buy button
  sky::Ref<sky::Text> nextCaption;     // its caption: SELECT or BUY
  std::string nextSprite, buySprite;
  float speed = 10.0f;  // glide, units per second
  float _carParentPosChanger = 0.0f;
  sky::Ref<sky::GameObject> property;
  sky::Ref<sky::GameObject> disableonUpgrade;
  int count = 0;  // the car on show
  glm::vec3 carScale{1.0f};
  sky::Ref<sky::GameObject> loading;
  bool isbool = false;  // purchase confirmed
  int earn = 0;         // the balance at the last select/buy press, less a purchase
  sky::Ref<sky::Text> totalCoins;
  sky::Ref<sky::GameObject> MainBg, CarBg;
  std::vector<sky::Ref<sky::Image>> TutStates;  // tutorial panels 0, 1 and 3

  // --- main menu ------------------------------------------------------------
  sky::Ref<sky::GameObject> _settingPanel, _exitPanel;
  sky::Ref<sky::Slider> _musicSlider, _SoundSlider;
  sky::Ref<sky::Button> signinBtn;
  sky::Ref<sky::Text> coinsText, scoreText, totalCarSoretext, totalStarText;
  sky::Ref<sky::GameObject> sound;  // the click sound's audio source
  sky::Ref<sky::GameObject> freeCoinsPanel;
  std::vector<sky::Ref<sky::GameObject>> lowHigh;  // quality indicators: low, medium, high
  sky::Ref<sky::Button> simpleExit, ExitUpgradePanel, ExitUpgradeMain;
  std::vector<sky::Ref<sky::GameObject>> colorPickerList;  // the paint picker of each car
  sky::Ref<sky::GameObject> paintPanel, paintDone;         // the paint view and its close button
  std::vector<sky::Ref<sky::Image>> paintSections;         // its section buttons (body, rims)
  std::string PromoOneLink, PromoTwoLink;                  // store pages of the sibling apps
  sky::Ref<sky::Text> unlockPriceText;  // the purchase question, which names the price

  static inline sky::Ref<MainMenu> instance;

  void Start() override;
  void OnSceneLoadFailed(std::string_view scene) override;
  void Update() override;

  // Garage.
  void right();
  void Leftbtn();
  void BuyVehical();
  void UnlockYes();
  void UnlockNo();
  void LockOk();
  void Back();
  void CarPreferenceSet();
  void MainMenuCar_Setting();
  void SceneDelay();
  void CarContainer_Mover(float mover);
  void CointainerPos(float pos);
  // The paint view: the picker of the car on show; sections of its model (0 body, 1 rims).
  void OpenPaint();
  void ClosePaint();
  void PaintSection(int section);

  // Main menu.
  void ButtonClick(sky::GameObject* bt);
  void MusicSlider();
  void SoundSlider();
  void quality();
  void quality1();
  void QualitySetting();
  void Sounds();
  void StateOK();
  void TutState();
  void TotalCoinsTextUpdate();
  void Achievement();
  void LeaderBoard();
  void SignIn();
  void LockFreeCoins();
  std::function<void()> HideSignIn() const;
  void signindisabler();
  void btnClickSound();
  void PreferenceSetting();

  static void Describe(sky::ClassInfo<MainMenu>& c);

 private:
  int lastCar() const { return static_cast<int>(vehicalList.size()) - 1; }
  // The stored "vehical" as an index into the car list (logged and clamped when outside it).
  int SelectedCar();
  bool Owned(int n);
  void ShowCar(int n);
  void ShowLockFor(int n);
  void HidePerCarPanels();
  void ShowArrowsFor(int n);
  void Browse(int step);
  void UpdateSelectHint();
  void SetButtonPicture(const std::string& sprite);
  void OpenGarage();
  void ShowTutorialPanel(int i, bool shown);
  int QualityStep();
  void ApplyQuality(int step);

  // The values the coin, score and star texts show now.
  int shownEarn_ = -1, shownScore_ = -1, shownStars_ = -1;
  bool selectHintWanted_ = false;  // the first run's "Tap SELECT" step is on
  bool settingsHidBanner_ = false;  // the banner was up when Settings opened (it comes back after)
};

}  // namespace skyramp
