/*
 * Copies the isCamera flag to the camera component on the same object every frame; Start clears
 * the flag and publishes the instance.
 */
#include "game/garage/BackCameraView.h"

#include "platform/render_model.h"

namespace skyramp {

void BackCameraView::Start() {
  instance = this;
  isCamera = false;
}

void BackCameraView::Update() {
  if (sky::Camera* camera = gameObject().GetComponent<sky::Camera>()) camera->enabled = isCamera;
}

void BackCameraView::Describe(sky::ClassInfo<BackCameraView>& c) {
  c.field("isCamera", &BackCameraView::isCamera);
}

}  // namespace skyramp
