#include "game/register.h"

#include "game/monetisation/AdManager.h"
#include "game/startup/LoadingScript.h"
#include "game/startup/Loading_Garage.h"
#include "game/startup/Splaash.h"
#include "game/startup/SplashScript.h"
#include "game/startup/TransitScript.h"
#include "platform/class_info.h"

namespace skyramp {

void RegisterGameClasses() {
  sky::ClassRegistry& r = sky::ClassRegistry::Get();
  r.Add<AdManager>("AdManager");
  r.Add<SplashScript>("SplashScript");
  r.Add<Splaash>("Splaash");
  r.Add<TransitScript>("TransitScript");
  r.Add<LoadingScript>("LoadingScript");
  r.Add<Loading_Garage>("Loading_Garage");
}

}  // namespace skyramp
