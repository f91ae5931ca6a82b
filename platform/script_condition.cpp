// SPDX-License-Identifier: GPL-3.0-or-later
// The condition language of harness scripts (see script_condition.h).
#include "platform/script_condition.h"

#include "platform/log.h"
#include "platform/notices.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky::script {
namespace {

// Turns the words of one condition into a Condition and later tests it against the world. Parse
// picks the form from its first token, fills just the fields that form uses and moves `pos` only
// once the whole form was read. Evaluate compares the live state with those fields and puts what
// it found in a Check, while Describe words what was expected. All three branch on `kind`, which
// decides whether `subject`, `op`, `value` and `number` mean anything. Evaluate leaves the
// condition unchanged, so it can be repeated while waiting.
bool ParseOp(std::string_view s, Op& op) {
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {"==", Op::Eq}, {"!=", Op::Ne}, {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
  for (auto [text, o] : kOps)
    if (s == text) {
      op = o;
      return true;
    }
  return false;
}

const char* OpText(Op op) {
  switch (op) {
    case Op::Eq:
      return "==";
    case Op::Ne:
      return "!=";
    case Op::Lt:
      return "<";
    case Op::Le:
      return "<=";
    case Op::Gt:
      return ">";
    case Op::Ge:
      return ">=";
  }
  return "?";
}

// Both sides must have the same type, so callers convert first. Strings order character by
// character, not by numeric value: "10" < "9" holds.
template <typename T>
bool Compare(const T& a, Op op, const T& b) {
  switch (op) {
    case Op::Eq:
      return a == b;
    case Op::Ne:
      return a != b;
    case Op::Lt:
      return a < b;
    case Op::Le:
      return a <= b;
    case Op::Gt:
      return a > b;
    case Op::Ge:
      return a >= b;
  }
  return false;
}

}  // namespace

std::string Condition::Describe() const {
  switch (kind) {
    case Kind::Scene:
      return "scene " + subject;
    case Kind::Key:
      // Quotes are put back only where the script had them, since for a missing key they decide
      // between a text and a number comparison.
      return "key " + subject + " " + OpText(op) + " " +
             (value.quoted ? Quote(value.text) : value.text);
    case Kind::Active:
      return "'" + subject + "' active";
    case Kind::Inactive:
      return "'" + subject + "' inactive or missing";
    case Kind::Text:
      return "text of '" + subject + "' " + OpText(op) + " " + Quote(value.text);
    case Kind::TimeScale:
      return std::string("timescale ") + OpText(op) + " " + FloatText(number);
    case Kind::Log:
      return "a log line containing " + Quote(subject);
    case Kind::Notice:
      return "a notice on screen containing " + Quote(subject);
  }
  return "?";
}

std::string Condition::Parse(const std::vector<Token>& t, size_t& pos, Condition& c) {
  constexpr std::string_view kForms =
      "scene NAME, key KEY OP VALUE, active PATH, inactive PATH, text PATH == \"...\", "
      "timescale OP V, log \"...\", notice \"...\"";
  if (pos >= t.size()) return "missing condition; one of: " + std::string(kForms);
  const std::string& kind = t[pos].text;
  // `n` counts the tokens needed after the keyword. For "key coins >=" at pos 0, 0 + 1 + 3 is more
  // than the 3 tokens present, so it is malformed. Tokens beyond the form are left for the caller.
  auto need = [&](size_t n, std::string_view form) -> std::string {
    if (pos + 1 + n > t.size()) return "malformed condition; usage: " + std::string(form);
    return {};
  };
  auto op = [&](const Token& tok) -> std::string {
    if (!ParseOp(tok.text, c.op))
      return "unknown comparison '" + tok.text + "' (use == != < <= > >=)";
    return {};
  };
  std::string err;
  if (kind == "scene" || kind == "active" || kind == "inactive" || kind == "log" ||
      kind == "notice") {
    if (!(err = need(1, kind + (kind == "log" || kind == "notice" ? " \"...\""
                                : kind == "scene"                 ? " NAME"
                                                                  : " PATH")))
             .empty())
      return err;
    c.kind = kind == "scene"    ? Condition::Kind::Scene
             : kind == "active" ? Condition::Kind::Active
             : kind == "log"    ? Condition::Kind::Log
             : kind == "notice" ? Condition::Kind::Notice
                                : Condition::Kind::Inactive;
    c.subject = t[pos + 1].text;
    pos += 2;
  } else if (kind == "key") {
    // `need` has to run before `op`: the short-circuit keeps t[pos + 2] from being read past the
    // end. `err` ends up with the message of whichever failed.
    if (!(err = need(3, "key KEY OP VALUE")).empty() || !(err = op(t[pos + 2])).empty()) return err;
    c.kind = Condition::Kind::Key;
    c.subject = t[pos + 1].text;
    // The whole token is kept, not only its text, because Evaluate needs the `quoted` flag when
    // the key is missing.
    c.value = t[pos + 3];
    pos += 4;
  } else if (kind == "text") {
    if (!(err = need(3, "text PATH == \"...\"")).empty() || !(err = op(t[pos + 2])).empty())
      return err;
    // c.op is already overwritten here, so after an error `c` may be partly filled and must not be
    // used.
    if (c.op != Op::Eq && c.op != Op::Ne) return "text compares with == or != only";
    c.kind = Condition::Kind::Text;
    c.subject = t[pos + 1].text;
    c.value = t[pos + 3];
    pos += 4;
  } else if (kind == "timescale") {
    if (!(err = need(2, "timescale OP V")).empty() || !(err = op(t[pos + 1])).empty()) return err;
    if (!ParseNumber(t[pos + 2].text, c.number))
      return "timescale needs a number, got '" + t[pos + 2].text + "'";
    c.kind = Condition::Kind::TimeScale;
    pos += 3;
  } else {
    return "unknown condition '" + kind + "'; one of: " + std::string(kForms);
  }
  return {};
}

// `got` is filled whether or not the condition holds. When `error` is set, `holds` carries no
// answer, so callers must look at `error` first.
Check Condition::Evaluate(World& world) const {
  Check r;
  switch (kind) {
    case Kind::Scene: {
      const std::string& name = world.scenes().activeName();
      r.holds = name == subject;
      r.got = "scene " + name;
      break;
    }
    case Kind::Key: {
      const auto& values = world.store().Values();
      auto it = values.find(subject);
      if (it == values.end()) {
        // A missing key reads as 0 or "", as the game sees it.
        double n = 0.0;
        // With no stored type to go by, the script's spelling decides: an unquoted number compares
        // with 0, anything else as text. So "key coins < 5" holds while coins is missing.
        if (!value.quoted && ParseNumber(value.text, n))
          r.holds = Compare(0.0, op, n);
        else
          r.holds = Compare(std::string(), op, value.text);
        r.got = subject + " missing";
        break;
      }
      const ProfileValue& v = it->second;
      r.got = subject + " = " + ValueText(v);
      if (auto* s = std::get_if<std::string>(&v)) {
        // A stored string compares as text even when the script's value is an unquoted number.
        r.holds = Compare(*s, op, value.text);
      } else if (auto* i = std::get_if<int32_t>(&v)) {
        double n = 0.0;
        if (!ParseNumber(value.text, n))
          r.error = "key " + subject + " holds an int; '" + value.text + "' is not a number";
        // A double holds every int32_t exactly and lets the script give a fraction: a stored 3 is
        // < 3.5.
        r.holds = Compare(static_cast<double>(*i), op, n);
      } else {
        float n = 0.0f;
        // Parsed as float, not double, so that 0.1 in a script equals a stored 0.1f; the nearest
        // double to 0.1 is a different number.
        if (!ParseNumber(value.text, n))
          r.error = "key " + subject + " holds a float; '" + value.text + "' is not a number";
        r.holds = Compare(std::get<float>(v), op, n);
      }
      break;
    }
    case Kind::Active:
    case Kind::Inactive: {
      GameObject* active = FindActive(world, subject);
      if (active) {
        r.got = "'" + subject + "' active (" + active->Path() + ")";
      } else {
        // Nothing active matched, so whatever FindAll returns here is inactive and its first entry
        // can be reported as such.
        auto all = FindAll(world, subject);
        r.got = all.empty() ? "no object named '" + subject + "'"
                            : "'" + subject + "' inactive (" + all.front()->Path() + ")";
      }
      // One test serves both kinds. A missing object gives false == false for Inactive, so it
      // counts as inactive.
      r.holds = (active != nullptr) == (kind == Kind::Active);
      break;
    }
    case Kind::Text: {
      auto all = FindAll(world, subject);
      const Text* text = nullptr;
      // Several objects can share the name. Those without a Text are passed over, and FindAll's
      // order prefers the text of an active object to that of an inactive one.
      for (GameObject* o : all)
        if ((text = o->GetComponent<Text>())) break;
      // `holds` stays false here, so even a != comparison fails when there is no Text to read.
      if (!text) {
        r.got = all.empty() ? "no object named '" + subject + "'"
                            : "'" + all.front()->Path() + "' has no Text";
        break;
      }
      r.holds = Compare(text->text, op, value.text);
      r.got = Quote(text->text);
      break;
    }
    case Kind::TimeScale:
      r.holds = Compare(world.time().timeScale, op, number);
      r.got = "timescale " + FloatText(world.time().timeScale);
      break;
    case Kind::Log:
      r.holds = Log::Contains(subject);
      // Set even when the line was found, so it describes the result only if `holds` is false.
      r.got = "no such line";
      break;
    case Kind::Notice: {
      const Notices& n = world.notices();
      r.holds = n.Contains(subject);
      r.got = "notices:";
      for (const Notice& t : n.timed()) r.got += " " + Quote(t.text);
      if (const Notice* d = n.dismissable()) r.got += " " + Quote(d->text) + " (until dismissed)";
      // An unchanged prefix means that neither loop nor dismissable notice added anything.
      if (r.got == "notices:") r.got = "no notice up";
      break;
    }
  }
  return r;
}

}  // namespace sky::script
