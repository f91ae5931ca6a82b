// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in native dialogs: each is a modal panel with a title, a message
// and two buttons (keyboard and gamepad reach them through the focus). The
// yes button opens the dialog's link through the app services (http and
// https only) and then reports YES; the no button reports NO; closing the
// panel another way (the back key) reports CLOSED. Every answer goes to all
// completion handlers, and the dialog is gone before they run.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/games_services.h"
#include "platform/object.h"

namespace sky {

class ServicePanel;
class World;

class LocalNativeDialogs final : public NativeDialogs {
 public:
  explicit LocalNativeDialogs(World& world);

  int Show(const std::string& title, const std::string& message, const std::string& yesButton,
           const std::string& noButton, const std::string& url) override;
  HandlerId AddCompletionHandler(Handler handler) override;
  void RemoveCompletionHandler(HandlerId id) override;
  bool IsAppInstalled(const std::string& package) const override;

  // The packages that count as installed on this machine.
  std::set<std::string> installedPackages;
  // The dialogs on screen, oldest first (their panel objects are named "NativeDialog").
  std::vector<Ref<ServicePanel>> openDialogs() const;
  size_t handlerCount() const { return handlers_.size(); }

 private:
  void Report(MessageState state);

  World& world_;
  std::map<HandlerId, Handler> handlers_;
  HandlerId nextHandler_ = 1;
  int nextDialog_ = 1;
  std::map<int, Ref<ServicePanel>> open_;
};

}  // namespace sky
