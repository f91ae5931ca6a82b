// The car body generator.
#include "game/cars/CarBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/tracks/LowPoly.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/vehicle.h"

namespace skyramp {

using lowpoly::Hex;

void CarBody::Describe(sky::ClassInfo<CarBody>& c) {
  c.field("bodyLength", &CarBody::bodyLength)
      .field("bodyWidth", &CarBody::bodyWidth)
      .field("bodyHeight", &CarBody::bodyHeight)
      .field("clearance", &CarBody::clearance)
      .field("cabinLength", &CarBody::cabinLength)
      .field("cabinHeight", &CarBody::cabinHeight)
      .field("cabinOffset", &CarBody::cabinOffset)
      .field("spoiler", &CarBody::spoiler)
      .field("spoilerHeight", &CarBody::spoilerHeight)
      .field("wheelRadius", &CarBody::wheelRadius)
      .field("wheelWidth", &CarBody::wheelWidth)
      .field("wheelBase", &CarBody::wheelBase)
      .field("body", &CarBody::body)
      .field("trim", &CarBody::trim);
}

namespace {

void SetMesh(sky::GameObject* o, std::shared_ptr<const sky::Mesh> mesh) {
  if (!o) return;
  if (auto* r = o->GetComponent<sky::MeshRenderer>()) r->mesh = std::move(mesh);
}

std::shared_ptr<sky::Mesh> WheelMesh(float radius, float width) {
  auto m = std::make_shared<sky::Mesh>();
  lowpoly::Cylinder(*m, glm::vec3(0.0f), 0, radius, width, 10, Hex("#1E1F22"), Hex("#2A2B2F"));
  // A spoke across the hub, so the wheel is seen to turn.
  lowpoly::Box(*m, glm::vec3(0.0f), {width + 0.03f, radius * 0.9f, 0.08f}, Hex("#7C838C"));
  // The rim is sub-mesh 1: material slot 1 of the wheel gives its colour.
  m->BeginSubMesh();
  lowpoly::Cylinder(*m, glm::vec3(0.0f), 0, radius * 0.55f, width + 0.02f, 8, Hex("#E4E7EB"),
                    glm::vec4(1.0f));
  return m;
}

std::shared_ptr<sky::Mesh> SteeringWheelMesh() {
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 black = Hex("#1B1C1F");
  constexpr int kParts = 8;
  constexpr float kRadius = 0.17f;
  for (int i = 0; i < kParts; ++i) {
    const float a = 6.2831853f * float(i) / float(kParts);
    const glm::quat rot = glm::angleAxis(a, glm::vec3(0, 0, 1));
    lowpoly::Box(*m, rot * glm::vec3(0, kRadius, 0), {0.14f, 0.035f, 0.035f}, black, rot);
  }
  lowpoly::Box(*m, glm::vec3(0.0f), {0.34f, 0.03f, 0.03f}, black);
  lowpoly::Box(*m, glm::vec3(0.0f), {0.08f, 0.08f, 0.05f}, Hex("#3A3D44"));
  return m;
}

}  // namespace

void CarBody::Generate() {
  const float L = std::max(1.0f, bodyLength), hw = std::max(0.5f, bodyWidth) * 0.5f;
  const float zf = L * 0.5f, zr = -L * 0.5f, y0 = clearance, y1 = waist();
  const glm::vec4 paint(1.0f);  // the paint material gives the colour
  const glm::vec4 dark = Hex("#2B2F36"), glass = Hex("#233240");

  auto shell = std::make_shared<sky::Mesh>();
  auto trimMesh = std::make_shared<sky::Mesh>();

  // The lower body: a chamfered side profile (z, y) pushed out across the width.
  const float nose = std::min(0.35f, L * 0.08f);
  const std::vector<glm::vec2> profile = {{zf, y0 + 0.12f},        {zf, y1 - 0.18f},  {zf - nose, y1},
                                          {zr + 0.2f, y1},         {zr, y1 - 0.08f},  {zr, y0 + 0.1f},
                                          {zr + 0.25f, y0},        {zf - 0.25f, y0}};
  glm::vec2 mid(0.0f);
  for (const glm::vec2& p : profile) mid += p / float(profile.size());
  for (float side : {-1.0f, 1.0f}) {
    std::vector<glm::vec3> face;
    for (const glm::vec2& p : profile) face.push_back({side * hw, p.y, p.x});
    lowpoly::Polygon(*shell, face.data(), face.size(), {side, 0, 0}, paint);
  }
  for (size_t i = 0; i < profile.size(); ++i) {
    const glm::vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
    const glm::vec2 out = (a + b) * 0.5f - mid;
    lowpoly::Face(*shell, {{-hw, a.y, a.x}, {hw, a.y, a.x}, {hw, b.y, b.x}, {-hw, b.y, b.x}},
                  {0, out.y, out.x}, paint);
  }

  // The cabin: glass all round, a painted roof.
  const float cz = cabinOffset, cl = cabinLength * 0.5f, ch = cabinHeight;
  const float rakeF = std::min(0.55f * cl, 0.6f * ch + 0.2f), rakeR = 0.35f * cl;
  const float xb = hw - 0.1f, xt = hw - 0.24f, yt = y1 + ch;
  const glm::vec3 bfl(-xb, y1, cz + cl), bfr(xb, y1, cz + cl), brl(-xb, y1, cz - cl), brr(xb, y1, cz - cl);
  const glm::vec3 tfl(-xt, yt, cz + cl - rakeF), tfr(xt, yt, cz + cl - rakeF);
  const glm::vec3 trl(-xt, yt, cz - cl + rakeR), trr(xt, yt, cz - cl + rakeR);
  lowpoly::Face(*trimMesh, {bfl, bfr, tfr, tfl}, {0, rakeF, ch}, glass);
  lowpoly::Face(*trimMesh, {brl, brr, trr, trl}, {0, rakeR, -ch}, glass);
  lowpoly::Face(*trimMesh, {bfl, brl, trl, tfl}, {-1, 0, 0}, glass);
  lowpoly::Face(*trimMesh, {bfr, brr, trr, tfr}, {1, 0, 0}, glass);
  lowpoly::Face(*shell, {tfl, tfr, trr, trl}, {0, 1, 0}, paint);

  // Lights and grille on the ends.
  const float ly = y1 - 0.3f;
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * (hw - 0.5f), x1 = side * (hw - 0.15f);
    lowpoly::Face(*trimMesh, {{x0, ly, zf + 0.01f}, {x1, ly, zf + 0.01f}, {x1, ly + 0.13f, zf + 0.01f},
                              {x0, ly + 0.13f, zf + 0.01f}},
                  {0, 0, 1}, Hex("#FFF4C2"));
    lowpoly::Face(*trimMesh, {{x0, ly, zr - 0.01f}, {x1, ly, zr - 0.01f}, {x1, ly + 0.13f, zr - 0.01f},
                              {x0, ly + 0.13f, zr - 0.01f}},
                  {0, 0, -1}, Hex("#E53935"));
  }
  const float gx = std::max(0.2f, hw - 0.6f);
  lowpoly::Face(*trimMesh, {{-gx, ly - 0.08f, zf + 0.01f}, {gx, ly - 0.08f, zf + 0.01f},
                            {gx, ly + 0.1f, zf + 0.01f}, {-gx, ly + 0.1f, zf + 0.01f}},
                {0, 0, 1}, dark);

  if (spoiler) {
    const float sz = zr + 0.3f;
    lowpoly::Box(*shell, {0, y1 + spoilerHeight, sz}, {2.0f * hw - 0.1f, 0.06f, 0.38f}, paint);
    for (float side : {-1.0f, 1.0f})
      lowpoly::Box(*trimMesh, {side * (hw - 0.35f), y1 + spoilerHeight * 0.5f, sz},
                   {0.06f, spoilerHeight, 0.12f}, dark);
  }
  SetMesh(body.get(), shell);
  SetMesh(trim.get(), trimMesh);

  // Lay out the car: wheels, steering wheel and the chassis collider.
  if (auto* vc = GetComponent<sky::VehicleController>()) {
    vc->wheelRadius = wheelRadius;
    const auto wheel = WheelMesh(wheelRadius, wheelWidth);
    const float x = hw - wheelWidth * 0.5f - 0.02f, z = wheelBase * 0.5f;
    const glm::vec3 at[4] = {{-x, wheelRadius, z}, {x, wheelRadius, z}, {-x, wheelRadius, -z}, {x, wheelRadius, -z}};
    sky::GameObject* wheels[4] = {vc->wheelFrontLeft.get(), vc->wheelFrontRight.get(),
                                  vc->wheelRearLeft.get(), vc->wheelRearRight.get()};
    for (int i = 0; i < 4; ++i) {
      if (!wheels[i]) continue;
      if (wheels[i]->transform().parent() == &transform()) wheels[i]->transform().localPosition = at[i];
      SetMesh(wheels[i], wheel);
    }
    if (sky::GameObject* sw = vc->steeringWheel.get()) {
      if (sw->transform().parent() == &transform()) {
        sw->transform().localPosition = {-(hw - 0.55f), y1 + 0.22f, cz + cl - rakeF - 0.12f};
        sw->transform().localRotation = sky::EulerToQuat({25.0f, 0.0f, 0.0f});
      }
      SetMesh(sw, SteeringWheelMesh());
    }
  }
  for (auto* box : gameObject().GetComponents<sky::BoxCollider>()) {
    if (box->isTrigger) continue;
    box->size = {2.0f * hw, bodyHeight, L};
    box->center = {0.0f, y0 + bodyHeight * 0.5f, 0.0f};
    break;
  }
}

}  // namespace skyramp
