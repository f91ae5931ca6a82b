// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker's model (events, HSV, the hex field's editing, keys and
// pointers over its layout) and the material slots of mesh renderers.
#include "platform/color_picker.h"

#include <gtest/gtest.h>

#include "platform/assets.h"
#include "platform/render_model.h"
#include "platform/scene.h"
#include "tests/test_support.h"

namespace {

glm::vec4 Rgb(int r, int g, int b, int a = 255) {
  return glm::vec4(r, g, b, a) / 255.0f;
}

struct Fixture {
  std::unique_ptr<sky::World> world = skytest::MakeWorld();
  sky::ColorPicker* picker = nullptr;
  int events = 0;
  glm::vec4 heard{-1.0f};
  Fixture() {
    sky::GameObject* o = world->CreateObject("Picker");
    picker = o->AddComponent<sky::ColorPicker>();
    picker->presets = {Rgb(255, 0, 0), Rgb(0, 0, 255)};
    picker->AddListener([this](const glm::vec4& c) {
      ++events;
      heard = c;
    });
  }
};

TEST(ColorPicker, TheEventFiresOnlyWhenTheColourChanges) {
  Fixture f;
  sky::ColorPicker& p = *f.picker;
  EXPECT_FALSE(p.SetColor(glm::vec4(1.0f)));  // white is where it starts
  EXPECT_EQ(f.events, 0);
  EXPECT_TRUE(p.SetColor(Rgb(255, 128, 0)));
  EXPECT_EQ(f.events, 1);
  EXPECT_EQ(f.heard, Rgb(255, 128, 0));
  EXPECT_EQ(p.hexText(), "#FF8000");
  p.SetColor(Rgb(255, 128, 0));
  p.SetColorWithoutNotify(Rgb(0, 0, 0));
  EXPECT_EQ(f.events, 1);
  EXPECT_EQ(p.hexText(), "#000000");
  // Black keeps its hue and saturation, so the strip and the box stay where they were.
  p.SetColorWithoutNotify(Rgb(255, 0, 0));
  p.SetSaturationValue(1.0f, 0.0f);
  p.SetSaturationValue(1.0f, 1.0f);
  EXPECT_EQ(p.color(), Rgb(255, 0, 0));
  const int before = f.events;
  p.SetHue(0.0f);  // no change: no event
  EXPECT_EQ(f.events, before);
  p.PickPreset(1);
  EXPECT_EQ(f.heard, Rgb(0, 0, 255));
  p.PickPreset(7);  // out of range: nothing
  EXPECT_EQ(f.heard, Rgb(0, 0, 255));
  // A listener removed hears no more, even one removed by another listener.
  int second = 0;
  const int id = p.AddListener([&](const glm::vec4&) { ++second; });
  p.AddListener([&](const glm::vec4&) { p.RemoveListener(id); });
  p.SetColor(Rgb(1, 2, 3));
  p.SetColor(Rgb(4, 5, 6));
  EXPECT_EQ(second, 1) << "it ran before the listener that removed it, then no more";
}

TEST(ColorPicker, TheHexFieldEditsWithCaretSelectionAndPaste) {
  Fixture f;
  sky::ColorPicker& p = *f.picker;
  p.BeginHexEdit();  // all selected
  p.TypeText("ff8000");
  EXPECT_EQ(p.hexText(), "FF8000");
  EXPECT_EQ(f.events, 0) << "typing alone changes nothing";
  p.MoveCaret(-2, true);  // select the last two digits
  EXPECT_EQ(p.SelectedHex(), "00");
  p.TypeText("cc");
  EXPECT_EQ(p.hexText(), "FF80CC");
  p.CaretHome(false);
  p.TypeText("#");
  p.TypeText("#");  // a "#" goes only at the start
  EXPECT_EQ(p.hexText(), "#FF80CC");
  p.CaretEnd(false);
  p.Backspace();
  p.TypeText(" 1 2-zz3 4 ");  // pasted text: only hex digits go in, up to nine characters
  EXPECT_EQ(p.hexText(), "#FF80C123");
  p.CaretHome(false);
  p.MoveCaret(1, false);
  p.DeleteForward();
  EXPECT_EQ(p.hexText(), "#F80C123");
  EXPECT_TRUE(p.ApplyHex());  // seven digits: the first three
  EXPECT_EQ(p.color(), Rgb(255, 136, 0));
  EXPECT_EQ(p.hexText(), "#FF8800");
  EXPECT_FALSE(p.editingHex());
  EXPECT_EQ(f.events, 1);
  // Applying a bad text changes nothing; Esc puts the text back.
  p.BeginHexEdit();
  p.TypeText("12");
  EXPECT_FALSE(p.ApplyHex());
  EXPECT_TRUE(p.editingHex());
  p.CancelHexEdit();
  EXPECT_EQ(p.hexText(), "#FF8800");
  EXPECT_EQ(f.events, 1);
  // Without alpha shown, a typed alpha is not taken.
  p.BeginHexEdit();
  p.TypeText("#00FF0080");
  EXPECT_TRUE(p.ApplyHex());
  EXPECT_EQ(p.color(), Rgb(0, 255, 0));
}

TEST(ColorPicker, KeysAndPointersWorkEveryPart) {
  Fixture f;
  sky::ColorPicker& p = *f.picker;
  p.showAlpha = true;
  const sky::ColorPickerLayout l =
      sky::ColorPickerLayout::Of({{100, 100}, {530, 580}}, 1.0f, true, p.presets.size());
  // Pointers: the box's corner is black, the strip's middle is cyan, a slider's end is full.
  p.PointerDown(l, {l.box.max.x - 1, l.box.max.y - 1});
  EXPECT_EQ(p.dragging(), sky::ColorPicker::Part::Box);
  p.PointerDrag(l, {l.box.max.x + 50, l.box.min.y - 50});  // dragged past the corner: clamped
  p.PointerUp();
  EXPECT_NEAR(p.saturation(), 1.0f, 1e-6f);
  EXPECT_NEAR(p.value(), 1.0f, 1e-6f);
  p.PointerDown(l, l.hue.center());
  p.PointerUp();
  EXPECT_NEAR(p.hue(), 0.5f, 0.01f);
  EXPECT_NEAR(p.color().g, 1.0f, 0.02f);
  EXPECT_NEAR(p.color().r, 0.0f, 0.02f);
  p.PointerDown(l, {l.channels[0].max.x + 2, l.channels[0].center().y});
  p.PointerUp();
  EXPECT_EQ(p.color().r, 1.0f);
  p.PointerDown(l, l.presets[1].center());
  EXPECT_EQ(p.color(), Rgb(0, 0, 255));
  p.PointerDown(l, l.hex.center());
  EXPECT_TRUE(p.editingHex());
  p.PointerElsewhere();
  EXPECT_FALSE(p.editingHex());

  // Keys: focus steps through the parts, arrows nudge the focused one.
  p.FocusPart(sky::ColorPicker::Part::None);
  std::vector<sky::ColorPicker::Part> seen;
  while (p.StepFocus(1)) seen.push_back(p.focusPart());
  using P = sky::ColorPicker::Part;
  EXPECT_EQ(seen, (std::vector<P>{P::Box, P::Hue, P::Red, P::Green, P::Blue, P::Alpha, P::Presets,
                                  P::Hex}));
  EXPECT_EQ(p.focusPart(), P::None);
  p.FocusPart(P::Red);
  const float r = p.color().r;
  p.Nudge(1, 0, false);
  EXPECT_NEAR(p.color().r, r + 5.0f / 255.0f, 1e-5f);
  p.FocusPart(P::Presets);
  p.Nudge(-1, 0, false);
  p.Activate();
  EXPECT_EQ(p.color(), glm::vec4(1, 0, 0, p.color().a));
  p.FocusPart(P::Hex);
  p.Activate();
  EXPECT_TRUE(p.editingHex());
  p.TypeText("0F0");
  p.Activate();
  EXPECT_FALSE(p.editingHex());
  EXPECT_EQ(p.color(), Rgb(0, 255, 0));
  // Hiding the picker drops an edit in progress.
  p.BeginHexEdit();
  p.TypeText("123");
  p.gameObject().SetActive(false);
  EXPECT_FALSE(p.editingHex());
  EXPECT_EQ(p.color(), Rgb(0, 255, 0));
}

TEST(MaterialSlots, PaintIsPerObjectAndAddressedByIndex) {
  auto w = skytest::MakeWorld();
  sky::Material* shared = w->assets().LoadMaterial("materials/rim.json");
  ASSERT_NE(shared, nullptr);
  const glm::vec4 modelled = shared->color;
  auto mesh = std::make_shared<sky::Mesh>();
  for (int k = 0; k < 2; ++k) {
    if (k) mesh->BeginSubMesh();
    const uint32_t b = static_cast<uint32_t>(mesh->positions.size());
    mesh->positions.insert(mesh->positions.end(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->indices.insert(mesh->indices.end(), {b, b + 1, b + 2});
  }
  sky::GameObject* a = w->CreateObject("A");
  auto* ra = a->AddComponent<sky::MeshRenderer>();
  ra->mesh = mesh;
  ra->materials = {shared};
  sky::GameObject* b = w->Instantiate(*a);
  auto* rb = b->GetComponent<sky::MeshRenderer>();
  EXPECT_EQ(ra->slotCount(), 2);
  EXPECT_TRUE(ra->SetSlotColor(1, Rgb(255, 0, 0)));
  EXPECT_EQ(ra->SlotColor(1), Rgb(255, 0, 0));
  EXPECT_EQ(rb->SlotColor(1), modelled) << "the copy sharing the material";
  EXPECT_EQ(shared->color, modelled);
  EXPECT_EQ(ra->SlotColor(0), glm::vec4(1.0f)) << "slot 0 has no material";
  EXPECT_FALSE(ra->SetSlotColor(2, Rgb(0, 255, 0)));
  EXPECT_FALSE(ra->SetSlotColor(-1, Rgb(0, 255, 0)));
  // A copy of a painted object keeps its paint.
  sky::GameObject* c = w->Instantiate(*a);
  EXPECT_EQ(c->GetComponent<sky::MeshRenderer>()->SlotColor(1), Rgb(255, 0, 0));
  // Sub-mesh ranges, also for starts past the end.
  size_t first = 9, end = 9;
  mesh->SubMeshRange(1, first, end);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(end, 6u);
  mesh->SubMeshRange(2, first, end);
  EXPECT_EQ(first, end);
  mesh->subMeshStarts.push_back(99);
  mesh->SubMeshRange(2, first, end);
  EXPECT_EQ(first, 6u);
  EXPECT_EQ(end, 6u);
}

TEST(MaterialSlots, ScenesGiveSlotsAndPaint) {
  auto w = skytest::MakeWorld();
  ASSERT_TRUE(skytest::LoadScene(*w, R"({"name": "T", "objects": [{"name": "Wheel", "components": [
      {"type": "MeshRenderer", "shape": "box", "materials": ["materials/rim.json"],
       "paint": [{"slot": 1, "color": "#FF0000"}]}]}]})"));
  auto* r = w->Find("Wheel")->GetComponent<sky::MeshRenderer>();
  EXPECT_EQ(r->SlotColor(1), Rgb(255, 0, 0));
  for (const char* bad : {R"([{"slot": -1, "color": "#FF0000"}])", R"([{"slot": 1}])",
                          R"([{"slot": 1, "color": "#FF0000", "gloss": 1}])"}) {
    const std::string path = skytest::WriteTempFile(
        "paint.json",
        std::string(
            R"({"objects": [{"name": "W", "components": [{"type": "MeshRenderer", "paint": )") +
            bad + "}]}]}");
    EXPECT_FALSE(w->scenes().LoadFileNow(path, "Bad")) << bad;
  }
}

}  // namespace
