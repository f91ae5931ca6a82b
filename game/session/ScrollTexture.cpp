#include "game/session/ScrollTexture.h"

#include "platform/assets.h"
#include "platform/render_model.h"
#include "platform/world.h"

namespace skyramp {

void ScrollTexture::Awake() {
  m_mesh = GetComponent<sky::MeshRenderer>();
  sky::MeshRenderer* mesh = m_mesh.get();
  if (!mesh || !mesh->material) return;
  // Materials are shared: scroll a copy of this renderer's own, so two props
  // with different rates (or a plain road on the same material) do not fight.
  auto copy = std::make_unique<sky::Material>(*mesh->material);
  const std::string path = mesh->material->path() + "#scroll" +
                           std::to_string(handle().index) + "." +
                           std::to_string(handle().generation);
  own_ = world().assets().Add(path, std::move(copy));
  mesh->material = own_;
}

void ScrollTexture::Update() {
  // The copy stays with the asset cache, so it is safe even if the renderer went.
  if (!m_mesh || !own_) return;
  const float t = static_cast<float>(world().time().time);
  own_->textureOffset = {t * m_XValue, t * m_YValue};
}

void ScrollTexture::Describe(sky::ClassInfo<ScrollTexture>& c) {
  c.field("m_XValue", &ScrollTexture::m_XValue).field("m_YValue", &ScrollTexture::m_YValue);
}

}  // namespace skyramp
