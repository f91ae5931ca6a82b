/*
 * Ties the game's classes to the engine by name and clears what the game keeps in statics.
 * RegisterGameClasses enters each behaviour in the one class registry under the name scene files
 * use for it. ResetRunState empties the statics that outlive a scene or a world. The two do not
 * depend on each other: resetting leaves the registrations alone, and registering touches no run
 * state.
 */
#include "game/register.h"

#include "game/cars/CarBody.h"
#include "game/editor/Editor.h"
#include "game/editor/MyTracksScreen.h"
#include "game/editor/EditorDrive.h"
#include "game/freeroam/FallCatcher.h"
#include "game/freeroam/FreeRoamMap.h"
#include "game/freeroam/GiftCollector.h"
#include "game/freeroam/freeMode.h"
#include "game/garage/BackCameraView.h"
#include "game/garage/CameraMove.h"
#include "game/garage/CarColorChanger.h"
#include "game/garage/ColorPickerTester.h"
#include "game/garage/HexColorField.h"
#include "game/garage/MainMenu.h"
#include "game/garage/PanelSwitch.h"
#include "game/garage/VehicalSelection.h"
#include "game/garage/hexColorGetter.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/AdOverlay.h"
#include "game/monetisation/FreeCash1.h"
#include "game/monetisation/FreeCash2.h"
#include "game/monetisation/FreeCash3.h"
#include "game/monetisation/FreeCash4.h"
#include "game/monetisation/FreeCashScript.h"
#include "game/monetisation/RewardManager.h"
#include "game/monetisation/TestScript.h"
#include "game/presentation/GarageRotator.h"
#include "game/presentation/MarketingIconScript.h"
#include "game/presentation/MarketingScript.h"
#include "game/presentation/SceneCameraRotator.h"
#include "game/presentation/SpriteChanger.h"
#include "game/settings/scores_server_setting.h"
#include "game/presentation/openlink.h"
#include "game/selection/GridScroller.h"
#include "game/selection/levelselection.h"
#include "game/selection/modeselection.h"
#include "game/services/GPGManager.h"
#include "game/session/BestRun.h"
#include "game/session/PlayerTrackPlay.h"
#include "game/session/Booster.h"
#include "game/session/CarEffects.h"
#include "game/session/Carcontroller.h"
#include "game/session/ControlHint.h"
#include "game/session/DrawGizmosScript.h"
#include "game/session/GamePlay.h"
#include "game/session/LightBehaviorAuto.h"
#include "game/session/NosRotator.h"
#include "game/session/Recover.h"
#include "game/session/Runner.h"
#include "game/session/ScrollTexture.h"
#include "game/session/SpeedBracker.h"
#include "game/session/StuntEnabler.h"
#include "game/session/TouchControlsSwitch.h"
#include "game/settings/ControlsPage.h"
#include "game/settings/DisplayPage.h"
#include "game/settings/LanguagePage.h"
#include "game/settings/ReadingPage.h"
#include "game/settings/ScoresServerPage.h"
#include "game/settings/SettingsPages.h"
#include "game/startup/LevelMusic.h"
#include "game/startup/LoadingScript.h"
#include "game/startup/Loading_Garage.h"
#include "game/startup/Splaash.h"
#include "game/startup/SplashScript.h"
#include "game/startup/TransitScript.h"
#include "game/tracks/Autopilot.h"
#include "game/tracks/Backdrop.h"
#include "game/tracks/HurdleMover.h"
#include "game/tracks/Rotator.h"
#include "game/tracks/TestTrackRecorder.h"
#include "game/tracks/TestTrackSession.h"
#include "game/tracks/TrackBuilder.h"
#include "game/upgrades/UpgardePrefrenceSetter.h"
#include "game/upgrades/UpgradeLevelInc.h"
#include "game/upgrades/Upgrader.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

// The template argument picks the C++ type and the string is the name a scene writes; in each call
// here the two are spelled alike. The string is therefore part of the scene format: renaming a
// class, or tidying a spelling such as "Splaash" or "openlink", means changing the scenes that
// name it as well. A new behaviour needs its header included above and one line here before a
// scene can name it.
void RegisterGameClasses() {
  sky::ClassRegistry& r = sky::ClassRegistry::Get();
  r.Add<AdManager>("AdManager");
  r.Add<LanguagePage>("LanguagePage");
  r.Add<hexColorGetter>("hexColorGetter");
  r.Add<SpriteChanger>("SpriteChanger");
  r.Add<GarageRotator>("GarageRotator");
  r.Add<MarketingScript>("MarketingScript");
  r.Add<MarketingIconScript>("MarketingIconScript");
  // Lower-case names such as this one and "modeselection" follow their classes; keep the case as
  // it is when naming them in a scene.
  r.Add<openlink>("openlink");
  r.Add<CarColorChanger>("CarColorChanger");
  r.Add<ColorPickerTester>("ColorPickerTester");
  r.Add<HexColorField>("HexColorField");
  r.Add<AdOverlay>("AdOverlay");
  // The test panel is registered like any other behaviour, with no build condition around it.
  r.Add<TestScript>("TestScript");
  r.Add<SplashScript>("SplashScript");
  r.Add<Splaash>("Splaash");
  r.Add<TransitScript>("TransitScript");
  r.Add<LevelMusic>("LevelMusic");
  r.Add<LoadingScript>("LoadingScript");
  r.Add<Loading_Garage>("Loading_Garage");
  // Menus, garage, selection and upgrades.
  r.Add<MainMenu>("MainMenu");
  r.Add<CameraMove>("CameraMove");
  r.Add<BackCameraView>("BackCameraView");
  r.Add<PanelSwitch>("PanelSwitch");
  r.Add<ControlsPage>("ControlsPage");
  r.Add<SettingsPages>("SettingsPages");
  r.Add<DisplayPage>("DisplayPage");
  r.Add<ReadingPage>("ReadingPage");
  r.Add<VehicalSelection>("VehicalSelection");
  r.Add<modeselection>("modeselection");
  r.Add<Editor>("Editor");
  r.Add<MyTracksScreen>("MyTracksScreen");
  r.Add<EditorDrive>("EditorDrive");
  r.Add<levelselection>("levelselection");
  r.Add<ScoresServerPage>("ScoresServerPage");
  r.Add<GridScroller>("GridScroller");
  r.Add<UpgradeLevelInc>("UpgradeLevelInc");
  r.Add<Upgrader>("Upgrader");
  r.Add<UpgardePrefrenceSetter>("UpgardePrefrenceSetter");
  r.Add<GPGManager>("GPGManager");
  r.Add<RewardManager>("RewardManager");
  r.Add<FreeCash1>("FreeCash1");
  r.Add<FreeCash2>("FreeCash2");
  r.Add<FreeCash3>("FreeCash3");
  r.Add<FreeCash4>("FreeCash4");
  r.Add<FreeCashScript>("FreeCashScript");
  // Tracks, cars and the autopilot.
  r.Add<TrackBuilder>("TrackBuilder");
  // No header above carries this class's name: it is declared in one that also serves another
  // class, so removing an include that seems to match nothing here can break this line.
  r.Add<CoinSpinner>("CoinSpinner");
  r.Add<Backdrop>("Backdrop");
  r.Add<Autopilot>("Autopilot");
  r.Add<CarBody>("CarBody");
  r.Add<TestTrackSession>("TestTrackSession");
  r.Add<TestTrackRecorder>("TestTrackRecorder");
  // The driving session: level controller, car, nitro, props and the level intro.
  r.Add<GamePlay>("GamePlay");
  r.Add<Carcontroller>("Carcontroller");
  r.Add<CarEffects>("CarEffects");
  r.Add<Booster>("Booster");
  r.Add<BestRun>("BestRun");
  r.Add<Recover>("Recover");
  r.Add<ControlHint>("ControlHint");
  r.Add<TouchControlsSwitch>("TouchControlsSwitch");
  // Listed with the driving session although its header lies under presentation: the groups here
  // follow where a behaviour is used, not its folder.
  r.Add<SceneCameraRotator>("SceneCameraRotator");
  r.Add<Rotator>("Rotator");
  r.Add<HurdleMover>("HurdleMover");
  r.Add<NosRotator>("NosRotator");
  r.Add<Runner>("Runner");
  r.Add<ScrollTexture>("ScrollTexture");
  r.Add<LightBehaviorAuto>("LightBehaviorAuto");
  r.Add<StuntEnabler>("StuntEnabler");
  r.Add<SpeedBracker>("SpeedBracker");
  r.Add<DrawGizmosScript>("DrawGizmosScript");
  // Free roam: the controller, the gift box, the map and its fall catcher.
  r.Add<freeMode>("freeMode");
  r.Add<GiftCollector>("GiftCollector");
  r.Add<FreeRoamMap>("FreeRoamMap");
  r.Add<FallCatcher>("FallCatcher");
}

// Statics belong to the program, not to a world, so building a new world does not clear them. The
// instance slots are emptied so that code asking for "the" manager or car does not get one
// recorded in an earlier world. The plain values go back to their starting numbers, because a
// leftover is not recognisable as old: a selected level of 7 looks like a real pick.
void ResetRunState() {
  AdManager::instance = {};
  // With the slot empty, the next Instance() call searches the loaded scenes of the world it is
  // given instead of answering with the earlier dispatcher.
  RewardManager::_instance = {};
  GPGManager::_instance = {};
  SplashScript::instance = {};
  SplashScript::instanceMusic = {};
  Splaash::instance = {};
  LoadingScript::Loading_Index = 0;
  MainMenu::instance = {};
  CameraMove::instance = {};
  BackCameraView::instance = {};
  Upgrader::instance = {};
  GamePlay::instance = {};
  // The level grid copies this value into the profile on entry ("SelectedLevel" or
  // "SelectedLevel1"), so a leftover 7 would end up in the next world's stored data, not just in
  // memory.
  GamePlay::selectedLevel = 0;
  GamePlay::coins = 0;
  GamePlay::coinCollector = 0;
  Carcontroller::instance = {};
  Carcontroller::activeScene.clear();
  Booster::instance = {};
  Booster::cameraPos1 = 0.0f;
  BestRun::instance = {};
  // levelselection::recordClick fills this with a decoded ghost and the tag of its level. The grid
  // clears it on entry, but a world that opens a driving scene directly never passes through the
  // grid, so it has to be emptied here too.
  BestRun::rival.reset();
  settings::commandLineScoresServer.reset();
  // These two are not behaviours and have no instance slot, which makes them easy to overlook:
  // their state sits in namespaces and is reset through their own calls.
  player_track::Reset();
  CarEffects::instance = {};
  StuntEnabler::instance = {};
  freeMode::instance = {};
}

}  // namespace skyramp
