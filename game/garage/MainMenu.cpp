#include "game/garage/MainMenu.h"

#include "game/garage/CameraMove.h"
#include "game/garage/ColorPickerTester.h"
#include "game/garage/menu_util.h"
#include "game/helpers.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "game/services/GPGManager.h"
#include "game/startup/SplashScript.h"
#include "game/startup/music_player.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {
// Profile key of a car's unlock flag: 3 gives "UnlockVehical3". A stored 1 means owned.
std::string UnlockKey(int n) {
  return "UnlockVehical" + std::to_string(n);
}
}  // namespace

// ---------------------------------------------------------------------------
// Start-up

void MainMenu::Start() {
  MenuEntryBanners(world());  // before the adverts switch is set: a new profile shows no banner
  SetShown(MainBg, true);
  instance = this;
  world().audio().SetPaused(false);
  world().time().timeScale = 1.0f;

  CarPreferenceSet();
  PreferenceSetting();
  // The star total is shown at once too, not only after a refresh from the scene.
  TotalCoinsTextUpdate();

  sky::ProfileStore& prefs = world().store();
  const int selected = SelectedCar();
  ShowCar(selected);
  SetShown(Pick(highlighter, selected, "highlighter", *this), true);
  count = selected;
  if (instantiatedCar) sky::Log::Debug("Yes Vehical Activated");
  Invoke(&MainMenu::TutState, 0.5f);
  if (!prefs.HasKey("Quality")) prefs.SetInt("Quality", 1);
  ShowArrowsFor(count);
  SwitchAdvertsOnIfUnset(prefs);
  QualitySetting();
  Sounds();
  sky::Log::Debug("Count= ", count);

  if (!prefs.HasKey("_carParentPosChanger")) prefs.SetFloat("_carParentPosChanger", 0.0f);
  sky::Log::Debug("_carParentPosChanger= ", prefs.GetFloat("_carParentPosChanger"));
  sky::Log::Debug("Car Parent Po= ", prefs.GetFloat("_carParentPosChanger"));
  CarParent->transform().localPosition = glm::vec3(0.0f);
  _carParentPosChanger = prefs.GetFloat("_carParentPosChanger");
  signindisabler();
}

void MainMenu::PreferenceSetting() {
  sky::ProfileStore& prefs = world().store();
  if (!prefs.HasKey("Sound")) prefs.SetFloat("Sound", 1.0f);
  if (!prefs.HasKey("MainMenu_Vehical")) prefs.SetInt("MainMenu_Vehical", 0);
  // "Score" alone decides for all three totals: a profile without it also has its coins and stars
  // set to 0.
  if (!prefs.HasKey("Score")) {
    prefs.SetInt("Score", 0);
    prefs.SetInt("earn", 0);
    prefs.SetInt("TotalStars", 0);
  }
  if (!prefs.HasKey("vehical")) prefs.SetInt("vehical", 0);
}

void MainMenu::CarPreferenceSet() {
  sky::ProfileStore& prefs = world().store();
  // Car 0 gets no flag here, since Owned and BuyVehical treat it as owned without one.
  for (int n = 1; n <= 10; ++n)
    if (!prefs.HasKey(UnlockKey(n))) prefs.SetInt(UnlockKey(n), 0);
}

// A stored login signs in again without a press and hides the button; otherwise the button is
// offered.
void MainMenu::signindisabler() {
  if (world().store().GetInt("GPGLoggedIn") == 1) {
    if (GPGManager* gpg = GPGManager::Instance(world()).get()) gpg->GPGSignIn();
    SetShown(signinBtn, false);
  } else {
    SetShown(signinBtn, true);
  }
}

// ---------------------------------------------------------------------------
// The car on show

int MainMenu::SelectedCar() {
  // The stored number passes through ClampIndex with the size of the car list before it is used as
  // an index, so read the selection through this method rather than from the key.
  return ClampIndex(world().store().GetInt("vehical"), static_cast<int>(vehicalList.size()),
                    "garage: stored car \"vehical\"");
}

bool MainMenu::Owned(int n) {
  return n == 0 || world().store().GetInt(UnlockKey(n)) == 1;
}

// Makes the model of car n at CarPoint and shows its panels. It does not remove the model or
// panels of the car before, so callers that change cars destroy the old model and call
// HidePerCarPanels first. Without a template it returns early and instantiatedCar is not set.
void MainMenu::ShowCar(int n) {
  sky::GameObject* templ = Pick(vehicalList, n, "vehicalList", *this).get();
  if (!templ) return;
  sky::Transform& point = CarPoint->transform();
  sky::GameObject* car = world().Instantiate(*templ, point.position(), point.rotation());
  MakeDisplayModel(*car);
  car->SetActive(true);  // templates may be stored switched off
  instantiatedCar = car;
  // The scale is taken before the change of parent and put back after it, so the template's local
  // scale holds whatever SetParent does to it.
  carScale = car->transform().localScale;
  car->transform().SetParent(&CarParent->transform(), true);
  car->transform().localScale = carScale;
  SetShown(Pick(properties, n, "properties", *this), true);
  SetShown(Pick(CarsNames, n, "CarsNames", *this), true);
}

void MainMenu::Update() {
  // Coins, score and stars change from purchases, free-cash rewards and
  // anything else that writes them: the texts follow the stored values.
  const sky::ProfileStore& prefs = world().store();
  // The last shown numbers are kept as integers, so strings are built again only when one of the
  // three has changed.
  if (prefs.GetInt("earn") != shownEarn_ || prefs.GetInt("Score") != shownScore_ ||
      prefs.GetInt("TotalStars") != shownStars_)
    TotalCoinsTextUpdate();
  UpdateSelectHint();
  // The drag view starts with no target: the car on show is it from the first frame it can be.
  if (CameraMove* view = CameraMove::instance.get(); view && !view->target && instantiatedCar)
    view->target = instantiatedCar;
  sky::GameObject* car = instantiatedCar.get();
  if (!car || !CarParent) return;
  // The new model starts at CarPoint and slides to CarParent. The step is speed times the frame
  // time, so the pace does not depend on the frame rate, and once the positions are equal nothing
  // more is written.
  const glm::vec3 to = CarParent->transform().position();
  const glm::vec3 from = car->transform().position();
  if (from == to) return;
  car->transform().SetPosition(sky::MoveTowards(from, to, speed * world().time().deltaTime));
}

// Browse rule: no left arrow on the first car, no right arrow on the last.
void MainMenu::ShowArrowsFor(int n) {
  // With a single car, lastCar() is 0 and both arrows are hidden.
  SetShown(leftArrow, n > 0);
  SetShown(rightArow, n < lastCar());
}

// The "Tap SELECT" hint of the first run points at the select button: it shows
// only while that button is on screen as SELECT (an owned car, browsing).
void MainMenu::UpdateSelectHint() {
  const sky::Ref<sky::Image> hint = Pick(TutStates, 3, "TutStates", *this);
  if (!hint) return;
  bool selectShown = false;
  if (sky::GameObject* b = nextbtn.get())
    if (auto* image = b->GetComponent<sky::Image>())
      selectShown = b->activeInHierarchy() && image->sprite == nextSprite;
  // Two conditions meet here: the first run wants the hint, and the button shows the SELECT
  // picture. Update asks this every frame, so SetShown is called only when the state really
  // differs.
  const bool shown = selectHintWanted_ && selectShown;
  if (hint->gameObject().activeSelf() != shown) SetShown(hint, shown);
}

// Hides the panels of every car, not just the current one, so it works even after count has
// already moved on.
void MainMenu::HidePerCarPanels() {
  for (const auto& p : properties) SetShown(p, false);
  for (const auto& p : CarsNames) SetShown(p, false);
}

void MainMenu::SetButtonPicture(const std::string& sprite) {
  if (sky::GameObject* b = nextbtn.get())
    if (auto* image = b->GetComponent<sky::Image>()) image->sprite = sprite;
  if (sky::Text* caption = nextCaption.get())
    caption->text = sprite == buySprite ? sky::Tr("BUY") : sky::Tr("SELECT");
  UpdateSelectHint();
}

void MainMenu::ShowLockFor(int n) {
  // The price entry is read even for an owned car, so each car, car 0 included, needs one.
  priceText->text = Pick(price, n, "price", *this)->text;
  if (Owned(n)) {
    SetShown(_lock, false);
    SetShown(priceText, false);
    SetShown(priceLabel, false);
    SetButtonPicture(nextSprite);
    return;
  }
  // Car 7 keeps its price and caption hidden; its lock and buy picture show as for the others.
  SetShown(_lock, true);
  SetShown(priceText, n != 7);
  SetShown(priceLabel, n != 7);
  SetButtonPicture(buySprite);
}

// CanBrowse is asked first because Browse changes count without checking the range itself.
void MainMenu::right() {
  if (CanBrowse(count, +1, lastCar(), "garage")) Browse(+1);
}

void MainMenu::Leftbtn() {
  if (CanBrowse(count, -1, lastCar(), "garage")) Browse(-1);
}

// One step through the cars: the arrow back the way it came shows again, the
// one ahead goes at the end of the list. Only the right arrow also clicks.
void MainMenu::Browse(int step) {
  if (world().store().GetFloat("Sound") > 0.2f)
    if (auto* source = GetComponent<sky::AudioSource>()) source->PlayOneShot(CarAppearenceSound);
  if (step > 0) btnClickSound();
  count += step;
  if (step < 0) sky::Log::Debug("Count== ", count);
  SetShown(step > 0 ? leftArrow : rightArow, true);
  if (count == (step > 0 ? lastCar() : 0)) SetShown(step > 0 ? rightArow : leftArrow, false);
  ShowLockFor(count);
  HidePerCarPanels();
  if (instantiatedCar) world().Destroy(instantiatedCar.get());
  ShowCar(count);
  CameraMove::instance->target = instantiatedCar;
}

// ---------------------------------------------------------------------------
// Selecting and buying

// The next screen could not be opened: the player stays in the garage.
void MainMenu::OnSceneLoadFailed(std::string_view) {
  SetShown(loading, false);
}

void MainMenu::BuyVehical() {
  sky::ProfileStore& prefs = world().store();
  const int n = count;
  if (n == 0) {
    if (prefs.GetInt("TutStates") == 4) ShowTutorialPanel(3, false);
    prefs.SetInt("vehical", 0);
    MainMenuCar_Setting();
    prefs.SetFloat("_carParentPosChanger", _carParentPosChanger);
    SetShown(loading, true);
    Invoke(&MainMenu::SceneDelay, 3.0f);
    return;
  }
  earn = prefs.GetInt("earn");
  if (prefs.GetInt(UnlockKey(n)) == 1) {
    if (n == 1) sky::Log::Debug("Count value =:", n);
    prefs.SetInt("vehical", n);
    MainMenuCar_Setting();
    prefs.SetFloat("_carParentPosChanger", _carParentPosChanger);
    world().scenes().Load("ModeSelection");
    return;
  }
  const std::string& text = Pick(price, n, "price", *this)->text;
  const std::optional<int32_t> parsed = ParsePrice(text);
  if (!parsed) {
    sky::Log::Error("garage: the price of car ", n, " is not a decimal integer (\"", text,
                    "\"); it cannot be bought");
    return;
  }
  const int32_t p = *parsed;
  if (earn < p) {
    SetShown(lockPanel, true);
    if (sky::GameObject* label = world().Find("Insufficient"))
      if (auto* t = label->GetComponent<sky::Text>()) t->text = sky::Tr("Insufficient Coins");
  } else {
    // The question says what the car costs.
    if (sky::Text* t = unlockPriceText.get()) t->text = PriceQuestion(p);
    SetShown(UnlockPanel, true);
  }
  // The first press on an affordable car only opens the confirmation.
  if (earn < p || !isbool) return;

  GPGManager* services = GPGManager::Instance(world()).get();  // may be absent: checked
  switch (n) {
    case 1:
      if (services) services->UnlockAchievment06();
      prefs.SetInt(UnlockKey(1), 1);
      prefs.SetInt("CivicUnlock", 1);  // the level-complete offer of this car stops
      break;
    case 2:
      if (services) services->UnlockAchievment07();
      prefs.SetInt(UnlockKey(2), 1);
      break;
    case 3:
      if (services) services->UnlockAchievment08();
      prefs.SetInt(UnlockKey(3), 1);
      break;
    case 4:
      if (services) services->UnlockAchievment09();
      prefs.SetInt(UnlockKey(4), 1);
      break;
    default:
      prefs.SetInt(UnlockKey(n), 1);
      break;
  }
  earn = sky::ClampedAdd(earn, -static_cast<int64_t>(p));
  prefs.SetInt("earn", earn);
  if (services) services->UnlockEarnedMilestones();  // five cars, every car
  SetShown(_lock, false);
  SetShown(priceText, false);
  SetShown(priceLabel, false);
  SetButtonPicture(nextSprite);
  isbool = false;
}

void MainMenu::UnlockYes() {
  btnClickSound();
  isbool = true;
  BuyVehical();
  // A confirmation is good for this one attempt: were it kept after a short
  // balance, a later press would buy without asking.
  isbool = false;
  // The new balance is shown right away instead of at the next Update.
  TotalCoinsTextUpdate();
  SetShown(UnlockPanel, false);
  SetButtonPicture(nextSprite);
}

// Closing the question is all that is needed: no coins have been taken and no flag stored before
// the answer is yes.
void MainMenu::UnlockNo() {
  btnClickSound();
  SetShown(UnlockPanel, false);
}

void MainMenu::LockOk() {
  btnClickSound();
  SetShown(lockPanel, false);
}

// "Not enough coins" leads to the free-coins offers.
void MainMenu::LockFreeCoins() {
  btnClickSound();
  SetShown(lockPanel, false);
  SetShown(freeCoinsPanel, true);
}

// Copies the selection, so "vehical" has to be up to date before the call.
void MainMenu::MainMenuCar_Setting() {
  world().store().SetInt("MainMenu_Vehical", world().store().GetInt("vehical"));
}

// The delayed half of selecting car 0, called by the timer that BuyVehical starts.
void MainMenu::SceneDelay() {
  world().scenes().Load("ModeSelection");
}

// Only remembers the value; BuyVehical and OpenGarage write it to the profile, and Back reads the
// stored one again.
void MainMenu::CarContainer_Mover(float mover) {
  _carParentPosChanger = mover;
}

void MainMenu::CointainerPos(float /*pos*/) {}

// ---------------------------------------------------------------------------
// Painting

void MainMenu::OpenPaint() {
  btnClickSound();
  SetShown(disableonUpgrade, false);
  SetShown(simpleExit, false);
  SetShown(property, false);
  // All pickers are hidden first, so a picker left open for another car cannot show beside the one
  // for this car.
  for (const auto& p : colorPickerList) SetShown(p, false);
  SetShown(paintPanel, true);
  SetShown(Pick(colorPickerList, count, "colorPickerList", *this), true);
  SetShown(paintDone, true);
  // Every opening starts on section 0, whichever section was painted last.
  PaintSection(0);
}

void MainMenu::ClosePaint() {
  btnClickSound();
  SetShown(paintPanel, false);
  SetShown(paintDone, false);
  for (const auto& p : colorPickerList) SetShown(p, false);
  SetShown(disableonUpgrade, true);
  SetShown(simpleExit, true);
  // The stats card returns only while the garage background is up, as it belongs to browsing.
  SetShown(property, CarBg && CarBg->activeInHierarchy());
}

void MainMenu::PaintSection(int section) {
  // The section buttons are recoloured below even if the model has no paint sections; only the
  // binding to the picker is skipped then.
  if (sky::GameObject* car = instantiatedCar.get())
    if (auto* tester = car->GetComponent<ColorPickerTester>()) tester->ColorSectionNumber(section);
  // The section being painted stands out.
  for (size_t i = 0; i < paintSections.size(); ++i)
    if (sky::Image* image = paintSections[i].get())
      image->color = static_cast<int>(i) == section
                         ? glm::vec4(0.118f, 0.435f, 0.851f, 1.0f)   // #1E6FD9
                         : glm::vec4(0.353f, 0.498f, 0.659f, 1.0f);  // #5A7FA8
}

// ---------------------------------------------------------------------------
// Opening and leaving the garage

void MainMenu::OpenGarage() {
  sky::ProfileStore& prefs = world().store();
  SetShown(property, true);
  prefs.SetFloat("_carParentPosChanger", _carParentPosChanger);
  count = SelectedCar();
  SetShown(disableonUpgrade, true);
  // Every opening shows the arrows by the browse rule: hiding one for the
  // first or last car must not lose it for the next visit.
  ShowArrowsFor(count);
  btnClickSound();
  SetShown(CarBg, true);
  SetShown(MainBg, false);
  // The selected car is owned, so this is the owned display; a damaged
  // profile whose selected car is locked still gets the truth.
  ShowLockFor(count);
  UpdateSelectHint();
  CameraMove::instance->target = instantiatedCar;
  if (AdvertsOn(prefs) && prefs.GetInt("TutStates") > 15) {
    if (AdManager* ads = AdManager::Instance(world()).get())
      ads->ShowSequence(AdSequenceId::Garage);
  }
}

void MainMenu::Back() {
  sky::ProfileStore& prefs = world().store();
  CarParent->transform().localPosition = glm::vec3(0.0f);
  _carParentPosChanger = prefs.GetFloat("_carParentPosChanger");
  sky::Log::Debug("Vehical Number== ", prefs.GetInt("vehical"));
  for (const auto& h : highlighter) SetShown(h, false);
  HidePerCarPanels();
  if (instantiatedCar) world().Destroy(instantiatedCar.get());
  SetShown(property, false);
  btnClickSound();
  SetShown(MainBg, true);
  SetShown(CarBg, false);
  count = SelectedCar();
  ShowCar(count);
  ShowArrowsFor(count);
  SetShown(Pick(highlighter, count, "highlighter", *this), true);
  CameraMove::instance->target = instantiatedCar;
  if (sky::GameObject* templ = Pick(vehicalList, count, "vehicalList", *this).get())
    sky::Log::Debug("Vehical Name= ", templ->name);
  if (AdvertsOn(prefs)) {
    if (AdManager* ads = AdManager::Instance(world()).get())
      ads->ShowSequence(AdSequenceId::BackHome);
  }
}

// ---------------------------------------------------------------------------
// Buttons of the main menu

void MainMenu::ButtonClick(sky::GameObject* bt) {
  if (!bt) return;
  const std::string& name = bt->name;
  sky::ProfileStore& prefs = world().store();
  if (name == "Play") {
    if (prefs.GetInt("TutStates") == 2) {
      ShowTutorialPanel(1, false);
      prefs.SetInt("TutStates", 3);
    }
    if (prefs.GetInt("TutStates") == 3) {
      ShowTutorialPanel(3, true);
      prefs.SetInt("TutStates", 4);
    }
    OpenGarage();
  } else if (name == "Setting") {
    btnClickSound();
    // The Settings panel and its pages reach the screen's bottom edge: no banner over them.
    if (AdManager* ads = AdManager::Instance(world()).get()) {
      settingsHidBanner_ = ads->isShowingBanner;
      ads->HideBanner();
    }
    SetShown(_settingPanel, true);
    sky::Log::Debug("Setting btn click");
  } else if (name == "SettingExit") {
    SetShown(_settingPanel, false);
    if (AdManager* ads = AdManager::Instance(world()).get(); ads && settingsHidBanner_) ads->ShowBanner();
    settingsHidBanner_ = false;
    btnClickSound();
  } else if (name == "Exit") {
    btnClickSound();
    SetShown(_exitPanel, true);
  } else if (name == "No") {
    btnClickSound();
    SetShown(_exitPanel, false);
  } else if (name == "Yes") {
    world().app().Quit();
  } else if (name == "FreeCoins") {
    SetShown(freeCoinsPanel, true);
  } else if (name == "Back") {
    SetShown(freeCoinsPanel, false);
  } else if (name == "UpgradeExit") {
    SetShown(simpleExit, true);
    SetShown(ExitUpgradePanel, false);
    SetShown(ExitUpgradeMain, false);
    SetShown(disableonUpgrade, true);
    SetShown(Pick(colorPickerList, count, "colorPickerList", *this), false);
    // Back to browsing, where the stats card of the car on show stays up.
    SetShown(property, CarBg && CarBg->activeInHierarchy());
  } else if (name == "PAINT") {
    OpenPaint();
  } else if (name == "PaintDone") {
    ClosePaint();
  } else if (name == "PromoOne") {
    world().app().OpenUrl(PromoOneLink);
  } else if (name == "PromoTwo") {
    world().app().OpenUrl(PromoTwoLink);
  }
}

void MainMenu::btnClickSound() {
  if (sky::GameObject* o = sound.get()) {
    if (auto* source = o->GetComponent<sky::AudioSource>()) {
      // Unmuted before each play, so a source that was muted earlier still clicks. Without a sound
      // object or source the call does nothing.
      source->mute = false;
      source->Play();
    }
  }
}

void MainMenu::MusicSlider() {
  const float v = _musicSlider->value();
  // The value is stored as well as applied, because Sounds sets the slider from it at the next
  // start.
  world().store().SetFloat("Music", v);
  SetMusicVolume(SplashScript::instanceMusic, v);
}

void MainMenu::SoundSlider() {
  const float v = _SoundSlider->value();
  world().store().SetFloat("Sound", v);
  // The effects volume covers the click with every other effect.
  ApplySoundVolume(world());
}

void MainMenu::Sounds() {
  const sky::ProfileStore& prefs = world().store();
  // Setting the sliders from the profile is not a player's change: no listener runs.
  _musicSlider->SetValueWithoutNotify(prefs.GetFloat("Music"));
  // The volume is taken from the slider, not from the profile, so the two agree even if the slider
  // limits the stored number.
  SetMusicVolume(SplashScript::instanceMusic, _musicSlider->value());
  _SoundSlider->SetValueWithoutNotify(prefs.GetFloat("Sound"));
  ApplySoundVolume(world());
}

// ---------------------------------------------------------------------------
// Graphics quality: step 0, 1, 2 is engine level 1, 3, 5

int MainMenu::QualityStep() {
  // The stored step goes through ClampIndex for three steps, so the quality methods work from its
  // result, not from the raw number.
  return ClampIndex(world().store().GetInt("Quality"), 3, "main menu: stored \"Quality\"");
}

void MainMenu::ApplyQuality(int step) {
  world().render().SetQualityLevel(1 + 2 * step);
  // All indicators go off before one comes on, so the method need not know which step was shown
  // before.
  for (const auto& indicator : lowHigh) SetShown(indicator, false);
  SetShown(Pick(lowHigh, step, "lowHigh", *this), true);
}

void MainMenu::QualitySetting() {
  ApplyQuality(QualityStep());
}

void MainMenu::quality() {
  const int s = QualityStep();
  // At the top step the press changes nothing. Below it the new level is applied and then stored:
  // from step 1 the engine goes to level 5 and 2 is saved.
  if (s >= 2) return;
  ApplyQuality(s + 1);
  world().store().SetInt("Quality", s + 1);
}

void MainMenu::quality1() {
  const int s = QualityStep();
  // The lower end mirrors quality: step 0 stays, and step 1 goes down to engine level 1.
  if (s <= 0) return;
  ApplyQuality(s - 1);
  world().store().SetInt("Quality", s - 1);
}

// ---------------------------------------------------------------------------
// The guided first run in the main menu

void MainMenu::ShowTutorialPanel(int i, bool shown) {
  // Panel 3 is the select hint. Its wish is kept in a flag, because the button it points at may
  // not be on screen yet.
  if (i == 3) selectHintWanted_ = shown;
  SetShown(Pick(TutStates, i, "TutStates", *this), shown);
  // Corrects the line above: if the button does not show SELECT now, the hint is hidden again
  // until UpdateSelectHint finds that it does.
  if (i == 3) UpdateSelectHint();
}

// Steps of the first run: 0 shows the welcome panel, StateOK moves to 1 and calls this again, 1
// shows panel 1 and stores 2, and Play then goes on to 4. For later steps nothing is shown.
void MainMenu::TutState() {
  sky::ProfileStore& prefs = world().store();
  // A run closed while the welcome panel was up comes back to it, or the first
  // run could never move on from 0.
  if (!prefs.HasKey("TutStates") || prefs.GetInt("TutStates") == 0) {
    ShowTutorialPanel(0, true);
    prefs.SetInt("TutStates", 0);
  } else if (prefs.GetInt("TutStates") == 1) {
    ShowTutorialPanel(1, true);
    // Stored as soon as the panel shows, so the next start does not bring the panel back; Play
    // still moves on from 2.
    prefs.SetInt("TutStates", 2);
  }
}

void MainMenu::StateOK() {
  world().time().timeScale = 1.0f;
  for (const auto& panel : TutStates) SetShown(panel, false);
  // The wish must go with the panels, or the next Update could show the hint again.
  selectHintWanted_ = false;
  sky::ProfileStore& prefs = world().store();
  if (prefs.HasKey("TutStates") && prefs.GetInt("TutStates") == 0) {
    // Only the welcome step moves on here; closing a panel at a later step leaves the stored step
    // alone. The next panel follows after 0.05 seconds.
    prefs.SetInt("TutStates", 1);
    Invoke(&MainMenu::TutState, 0.05f);
  }
}

// ---------------------------------------------------------------------------
// Texts and games services

void MainMenu::TotalCoinsTextUpdate() {
  const sky::ProfileStore& prefs = world().store();
  shownEarn_ = prefs.GetInt("earn");
  shownScore_ = prefs.GetInt("Score");
  shownStars_ = prefs.GetInt("TotalStars");
  const std::string coins = sky::FormatCount(shownEarn_);
  const std::string score = sky::FormatCount(shownScore_);
  totalCoins->text = coins;
  coinsText->text = coins;
  scoreText->text = score;
  totalCarSoretext->text = score;
  totalStarText->text = std::to_string(shownStars_);
}

// Signed in, SIGN IN goes, as it does on a start that signs in.
std::function<void()> MainMenu::HideSignIn() const {
  sky::Ref<sky::Button> button = signinBtn;
  return [button] { SetShown(button, false); };
}

void MainMenu::Achievement() {
  if (GPGManager* gpg = GPGManager::Instance(world()).get()) gpg->OpenAchievements(HideSignIn());
}
void MainMenu::LeaderBoard() {
  if (GPGManager* gpg = GPGManager::Instance(world()).get()) gpg->OpenLeaderboard(HideSignIn());
}
// The button reaches the run-long wrapper, not this scene's copy (which a
// later visit of the scene destroys).
void MainMenu::SignIn() {
  if (GPGManager* gpg = GPGManager::Instance(world()).get()) gpg->SignInAsked(HideSignIn());
}

void MainMenu::Describe(sky::ClassInfo<MainMenu>& c) {
  c.field("vehicalList", &MainMenu::vehicalList)
      .field("properties", &MainMenu::properties)
      .field("CarsNames", &MainMenu::CarsNames)
      .field("highlighter", &MainMenu::highlighter)
      .field("CarParent", &MainMenu::CarParent)
      .field("CarPoint", &MainMenu::CarPoint)
      .field("CarAppearenceSound", &MainMenu::CarAppearenceSound)
      .field("price", &MainMenu::price)
      .field("priceText", &MainMenu::priceText)
      .field("priceLabel", &MainMenu::priceLabel)
      .field("_lock", &MainMenu::_lock)
      .field("UnlockPanel", &MainMenu::UnlockPanel)
      .field("lockPanel", &MainMenu::lockPanel)
      .field("leftArrow", &MainMenu::leftArrow)
      .field("rightArow", &MainMenu::rightArow)
      .field("nextbtn", &MainMenu::nextbtn)
      .field("nextSprite", &MainMenu::nextSprite)
      .field("nextCaption", &MainMenu::nextCaption)
      .field("buySprite", &MainMenu::buySprite)
      .field("speed", &MainMenu::speed)
      .field("property", &MainMenu::property)
      .field("disableonUpgrade", &MainMenu::disableonUpgrade)
      .field("loading", &MainMenu::loading)
      .field("totalCoins", &MainMenu::totalCoins)
      .field("MainBg", &MainMenu::MainBg)
      .field("CarBg", &MainMenu::CarBg)
      .field("TutStates", &MainMenu::TutStates)
      .field("_settingPanel", &MainMenu::_settingPanel)
      .field("_exitPanel", &MainMenu::_exitPanel)
      .field("_musicSlider", &MainMenu::_musicSlider)
      .field("_SoundSlider", &MainMenu::_SoundSlider)
      .field("signinBtn", &MainMenu::signinBtn)
      .field("coinsText", &MainMenu::coinsText)
      .field("scoreText", &MainMenu::scoreText)
      .field("totalCarSoretext", &MainMenu::totalCarSoretext)
      .field("totalStarText", &MainMenu::totalStarText)
      .field("sound", &MainMenu::sound)
      .field("freeCoinsPanel", &MainMenu::freeCoinsPanel)
      .field("lowHigh", &MainMenu::lowHigh)
      .field("simpleExit", &MainMenu::simpleExit)
      .field("ExitUpgradePanel", &MainMenu::ExitUpgradePanel)
      .field("ExitUpgradeMain", &MainMenu::ExitUpgradeMain)
      .field("colorPickerList", &MainMenu::colorPickerList)
      .field("paintPanel", &MainMenu::paintPanel)
      .field("paintDone", &MainMenu::paintDone)
      .field("paintSections", &MainMenu::paintSections)
      .field("PromoOneLink", &MainMenu::PromoOneLink)
      .field("PromoTwoLink", &MainMenu::PromoTwoLink)
      .field("unlockPriceText", &MainMenu::unlockPriceText)
      .method("right", &MainMenu::right)
      .method("Leftbtn", &MainMenu::Leftbtn)
      .method("BuyVehical", &MainMenu::BuyVehical)
      .method("UnlockYes", &MainMenu::UnlockYes)
      .method("UnlockNo", &MainMenu::UnlockNo)
      .method("LockOk", &MainMenu::LockOk)
      .method("Back", &MainMenu::Back)
      .method("CarContainer_Mover", &MainMenu::CarContainer_Mover)
      .method("CointainerPos", &MainMenu::CointainerPos)
      .method("ButtonClick", &MainMenu::ButtonClick)
      .method("MusicSlider", &MainMenu::MusicSlider)
      .method("SoundSlider", &MainMenu::SoundSlider)
      .method("quality", &MainMenu::quality)
      .method("quality1", &MainMenu::quality1)
      .method("StateOK", &MainMenu::StateOK)
      .method("TotalCoinsTextUpdate", &MainMenu::TotalCoinsTextUpdate)
      .method("Achievement", &MainMenu::Achievement)
      .method("LeaderBoard", &MainMenu::LeaderBoard)
      .method("SignIn", &MainMenu::SignIn)
      .method("LockFreeCoins", &MainMenu::LockFreeCoins)
      .method("PaintSection", &MainMenu::PaintSection);
}

}  // namespace skyramp
