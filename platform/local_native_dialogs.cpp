/*
 * Builds each dialog as a modal panel and turns the way it ends into one answer for the completion
 * handlers. Show files the panel in open_ under a fresh id. A button press or a close removes that
 * entry first and then goes through Report, which calls the handlers.
 */
#include "platform/local_native_dialogs.h"

#include <memory>

#include "platform/app_services.h"
#include "platform/log.h"
#include "platform/service_panel.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {

LocalNativeDialogs::LocalNativeDialogs(World& world) : world_(world) {}

int LocalNativeDialogs::Show(const std::string& title, const std::string& message,
                             const std::string& yesButton, const std::string& noButton,
                             const std::string& url) {
  const int id = nextDialog_++;
  ServicePanel* panel =
      ServicePanel::Create(world_, "NativeDialog", ServicePanel::kDialogLayer, true);
  GameObject& root = panel->gameObject();
  GameObject* card = ServicePanel::Box(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {700.0f, 320.0f});
  auto* bg = card->AddComponent<Image>();
  bg->color = glm::vec4(0.106f, 0.227f, 0.42f, 1.0f);
  bg->cornerRadius = 20.0f;
  ServicePanel::Label(*card, "Title", title, {0.05f, 0.76f}, {0.95f, 0.94f}, 32);
  GameObject* body =
      ServicePanel::Label(*card, "Message", message, {0.06f, 0.36f}, {0.94f, 0.74f}, 22);
  body->GetComponent<Text>()->wrap = true;
  panel->AddButton(*card, "Yes", yesButton, 0, {0.1f, 0.07f}, {0.45f, 0.28f});
  panel->AddButton(*card, "No", noButton, 1, {0.55f, 0.07f}, {0.9f, 0.28f});
  open_[id] = Ref<ServicePanel>(panel);

  // Shared by the two callbacks below, which outlive this call. A press sets it before closing the
  // panel, so an onClose run by that Close returns early and the dialog doesn't report CLOSED on
  // top of YES or NO.
  auto answered = std::make_shared<bool>(false);
  panel->onPress = [this, id, url, answered](int index) {
    *answered = true;
    // Gone before anyone hears the answer, so a handler may open the next dialog.
    if (ServicePanel* p = open_[id].get()) p->Close();
    open_.erase(id);
    if (index == 0) {
      if (!url.empty()) world_.app().OpenUrl(url);
      Report(MessageState::YES);
    } else {
      Report(MessageState::NO);
    }
  };
  panel->onClose = [this, id, answered] {
    if (*answered) return;
    open_.erase(id);
    Report(MessageState::CLOSED);
  };
  return id;
}

NativeDialogs::HandlerId LocalNativeDialogs::AddCompletionHandler(Handler handler) {
  const HandlerId id = nextHandler_++;
  handlers_.emplace(id, std::move(handler));
  return id;
}

void LocalNativeDialogs::RemoveCompletionHandler(HandlerId id) {
  handlers_.erase(id);
}

bool LocalNativeDialogs::IsAppInstalled(const std::string& package) const {
  return installedPackages.count(package) > 0;
}

// The map is ordered by id and ids only grow, so this order is oldest first. Handles whose panel
// is gone are skipped.
std::vector<Ref<ServicePanel>> LocalNativeDialogs::openDialogs() const {
  std::vector<Ref<ServicePanel>> out;
  for (const auto& [id, panel] : open_)
    if (panel) out.push_back(panel);
  return out;
}

void LocalNativeDialogs::Report(MessageState state) {
  // A handler may add or remove handlers.
  const auto handlers = handlers_;
  // Walks the copy but asks the live map, so a handler removed by an earlier one isn't called, and
  // one added meanwhile waits for the next answer.
  for (const auto& [id, handler] : handlers)
    if (handlers_.count(id)) handler(state);
}

}  // namespace sky
