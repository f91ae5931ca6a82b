// SPDX-License-Identifier: GPL-3.0-or-later
// The script runner: its commands (see harness.h for the list).
#include "platform/harness.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "platform/ads.h"
#include "platform/class_info.h"
#include "platform/input.h"
#include "platform/input_router.h"
#include "platform/local_games_service.h"
#include "platform/local_native_dialogs.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/script_condition.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace sky {

using script::Check;
using script::Condition;
using script::FindActive;
using script::FindAll;
using script::FloatText;
using script::ParseNumber;
using script::Quote;
using script::ValueText;

// ---------------------------------------------------------------------------
// Small helpers

namespace {

// Returns a view into the caller's text, so that text must outlive the result. The casts matter
// because std::isspace is undefined for negative char values, which bytes above 127 become where
// char is signed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Every command reports through its returned string, where empty means success, so returning this
// text is what makes the line fail.
std::string Usage(std::string_view usage) {
  return "malformed command; usage: " + std::string(usage);
}

// What a wait took, as the driver counts it: on the virtual clock the
// seconds are frames of 1/60 s, which take far less wall time.
std::string WaitedText(FrameDriver::Clock clock, double seconds, int64_t frames,
                       std::chrono::steady_clock::time_point wallStart) {
  char text[160];
  if (clock == FrameDriver::Clock::Virtual) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::snprintf(text, sizeof text,
                  "%.2f s of the virtual clock (%lld frames of 1/60 s, %.1f s of wall time)",
                  seconds, static_cast<long long>(frames), wall);
  } else {
    std::snprintf(text, sizeof text, "%.2f s of real time (%lld frames)", seconds,
                  static_cast<long long>(frames));
  }
  return text;
}

// The object (itself or an ancestor) whose own flag hides `o`.
const GameObject* HiddenBy(const GameObject& o) {
  // The walk goes on to the root instead of stopping at the first hit, so the topmost inactive
  // object wins: with A and B both switched off in A/B/C, asking about C gives A. Null means that
  // neither the object nor an ancestor is switched off.
  const GameObject* top = nullptr;
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (!t->gameObject().activeSelf()) top = &t->gameObject();
  return top;
}

std::string InactiveText(const GameObject& o) {
  std::string s = "it exists (" + o.Path() + ") but is inactive";
  // The cause is added only when it is an ancestor; an object that is itself the topmost one
  // switched off gets the plain sentence.
  if (const GameObject* h = HiddenBy(o); h && h != &o) s += " because '" + h->Path() + "' is";
  return s;
}

// Searches from the given class up through its bases, so a derived class's method hides a base
// method of the same name. A null class gives null. The result points into the class description
// and is not owned by the caller.
const MethodDesc* FindMethodIn(const ClassDesc* d, std::string_view name) {
  for (; d; d = d->base)
    for (const MethodDesc& m : d->methods)
      if (m.name == name) return &m;
  return nullptr;
}

// None gives an empty text so that MethodList prints a method without an argument as "Name()".
std::string_view KindText(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
    case ArgKind::Object:
      return "object";
    case ArgKind::Bool:
      return "bool";
  }
  return "?";
}

// Lists the class's own methods before those of its bases, in the order FindMethodIn searches
// them. A name declared at two levels is listed twice, though a call reaches only the first.
std::string MethodList(const ClassDesc* d) {
  std::string s;
  for (; d; d = d->base)
    for (const MethodDesc& m : d->methods) {
      if (!s.empty()) s += ", ";
      s += m.name + "(" + std::string(KindText(m.arg)) + ")";
    }
  return s.empty() ? "none" : s;
}

std::string ComponentName(const Component& c) {
  std::string n(c.className());
  if (n.empty()) n = "?";
  // The enabled flag belongs to Behaviour, so other components never get this mark.
  if (auto* b = dynamic_cast<const Behaviour*>(&c); b && !b->enabled()) n += "(disabled)";
  if (auto* t = dynamic_cast<const Text*>(&c)) {
    // Shows at most 40 bytes of the label: a 45-byte text prints its first 40 and then "...",
    // while one of exactly 40 prints whole.
    std::string_view text = t->text;
    n += " " + Quote(text.substr(0, 40)) + (text.size() > 40 ? "..." : "");
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Harness

Harness::Harness(World& world, std::ostream& out)
    : world_(world),
      ownDriver_(std::make_unique<FrameDriver>(world)),
      driver_(ownDriver_.get()),
      out_(out) {}

// Writes to standard output and, like the constructor it hands over to, creates and owns its frame
// driver.
Harness::Harness(World& world) : Harness(world, std::cout) {}

// Borrows the caller's driver: ownDriver_ stays empty and nothing here frees it, so the driver and
// its world must outlive the harness.
Harness::Harness(FrameDriver& driver, std::ostream& out)
    : world_(driver.world()), driver_(&driver), out_(out) {}

Harness::~Harness() = default;

// Runs one line and returns false only when its command failed. Blank lines and lines starting
// with '#' succeed without being echoed or counted. lastError_ is written only on failure, so
// after a success it still holds any earlier error.
bool Harness::RunLine(std::string_view line, int lineNo) {
  std::string_view s = Trim(line);
  if (s.empty() || s.front() == '#') return true;
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "[t=%.2f] ", world_.time().time);
  // Echoed and flushed before the command runs, so if the command hangs or crashes the output
  // already names it. The stamp is the game time before the command.
  out_ << stamp << s << std::endl;
  ++commands_;

  std::vector<Token> tokens;
  std::string error;
  // Both stages share one error text: when Tokenize fails, Execute is skipped and Tokenize's
  // message is reported. Only a non-empty text counts as failure, so Tokenize has to fill it
  // whenever it returns false.
  if (script::Tokenize(s, tokens, error)) error = Execute(tokens);
  if (error.empty()) return true;
  lastError_ = error;
  out_ << "FAILED line " << lineNo << ": " << error << std::endl;
  return false;
}

namespace {
// Reads one line of at most kMaxScriptLine bytes; `tooLong` is set (and the
// rest is not read) when it is longer. `total` counts every byte read.
bool ReadScriptLine(std::istream& in, std::string& line, bool& tooLong, size_t& total) {
  line.clear();
  tooLong = false;
  int c = 0;
  bool any = false;
  while ((c = in.get()) != std::char_traits<char>::eof()) {
    any = true;
    ++total;
    // The newline is counted in the total but not stored, so an empty line returns true with an
    // empty text.
    if (c == '\n') return true;
    // Tested before the byte is stored, so a line of exactly kMaxScriptLine bytes passes, because
    // its newline is seen first. One byte more sets tooLong, and the stream is left in the middle
    // of the line, so the caller must not read on.
    if (line.size() == kMaxScriptLine) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // False only at the end of the input with nothing read; a last line without a newline is still
  // returned.
  return any;
}
}  // namespace

// Runs lines until the first failure, the end of the input or a requested stop. It always closes
// with a passed/failed summary line, whichever way the loop ended.
bool Harness::RunScript(std::istream& in) {
  std::string line;
  int lineNo = 0;
  // commands_ keeps growing over the harness's life, so the starting value is needed to report
  // this script's own commands.
  int before = commands_;
  bool ok = true;
  bool tooLong = false;
  size_t total = 0;
  while (ok && ReadScriptLine(in, line, tooLong, total)) {
    ++lineNo;
    // The total is tested after each line, newlines included, so reading passes the limit by at
    // most one line. RunFile tests the size as well, but a stream given directly to this method is
    // bounded only here.
    if (tooLong || total > kMaxScriptBytes) {
      lastError_ = tooLong ? "line " + std::to_string(lineNo) + " is longer than " + std::to_string(kMaxScriptLine) +
                                 " bytes"
                           : "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
      out_ << "FAILED line " << lineNo << ": " << lastError_ << std::endl;
      ok = false;
      break;
    }
    // Asked before every line because commands that run no frames, such as press or set-key, do
    // not look for a stop themselves.
    if (driver_->stopRequested()) {
      lastError_ = "interrupted";
      out_ << "FAILED line " << lineNo << ": interrupted by a signal before this line" << std::endl;
      ok = false;
      break;
    }
    // Accepts files with CRLF line ends. The '\r' has already been counted towards both limits by
    // then.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ok = RunLine(line, lineNo);
  }
  if (ok) out_ << "script passed: " << commands_ - before << " commands\n";
  out_ << (ok ? "1 passed, 0 failed" : "0 passed, 1 failed") << std::endl;
  return ok;
}

// Every refusal prints the same summary line as a failed script, so a file that never ran still
// ends in "0 passed, 1 failed".
bool Harness::RunFile(const std::string& path) {
  const auto refuse = [&](const std::string& why) {
    lastError_ = "cannot run script '" + path + "': " + why;
    out_ << "FAILED: " << lastError_ << "\n0 passed, 1 failed" << std::endl;
    return false;
  };
  // Checked before opening: opening a FIFO would block, and a device or a
  // folder is never a script.
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted. errno must be read right
  // after the failure, before another call can change it.
  if (::stat(path.c_str(), &st) != 0) return refuse(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refuse(S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
  if (static_cast<uint64_t>(st.st_size) > kMaxScriptBytes)
    return refuse("it is larger than " + std::to_string(kMaxScriptBytes) + " bytes");
  // Opened as binary so that the bytes counted while reading are those of the file, without any
  // newline conversion.
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("cannot open it");
  return RunScript(in);
}

// Finds the command by its first token and returns its error text, empty on success. The token
// list must not be empty; RunLine ensures there is some text by dropping blank lines first.
std::string Harness::Execute(const std::vector<Token>& t) {
  using Fn = std::string (Harness::*)(const std::vector<Token>&);
  // Each handler gets the whole token list with the command word at index 0. Switch relies on
  // that, since boost and autopilot share it and it tells them apart by that word.
  static const std::pair<std::string_view, Fn> kCommands[] = {
      {"wait", &Harness::Wait},         {"wait-real", &Harness::WaitReal},
      {"frames", &Harness::Frames},     {"until", &Harness::Until},
      {"load", &Harness::Load},         {"press", &Harness::Press},
      {"call", &Harness::Call},         {"set-key", &Harness::SetKey},
      {"expect", &Harness::Expect},     {"print", &Harness::Print},
      {"input", &Harness::DriverInput}, {"boost", &Harness::Switch},
      {"autopilot", &Harness::Switch},  {"screenshot", &Harness::Screenshot},
      {"ads", &Harness::Ads},
      {"games", &Harness::Games},
      {"press-key", &Harness::PressKey},
  };
  const std::string& name = t.front().text;
  if (!t.front().quoted && (name == "press" || name == "down" || name == "up" ||
                            name == "press-key" || name == "call")) {
    // Each press may build something that goes only at the frame's end.
    if (world_.time().frameCount != actsFrame_) {
      // A new frame number restarts the count, so the limit applies to each frame and not to the
      // whole script.
      actsFrame_ = world_.time().frameCount;
      actsThisFrame_ = 0;
    }
    // Counts before comparing, so exactly kMaxActsPerFrame acts are allowed and the next one is
    // refused without being run. Acts are counted even when they fail later, for example on an
    // unknown name.
    if (++actsThisFrame_ > kMaxActsPerFrame)
      return "more than " + std::to_string(kMaxActsPerFrame) +
             " presses and calls before a frame runs; let the game take them (frames 1) between";
  }
  // These two are outside the table because Pointer takes a second argument. The text for an
  // unknown command therefore adds their names by hand after "press".
  if (name == "down" || name == "up") return Pointer(t, name == "down");
  if (!t.front().quoted)
    for (auto [text, fn] : kCommands)
      if (name == text) return (this->*fn)(t);
  std::string known;
  for (auto [text, fn] : kCommands)
    known += std::string(text) + (text == "press" ? ", down, up, " : ", ");
  // Drops the ", " left after the last name; the table is never empty, so there are always two
  // characters to remove.
  known.resize(known.size() - 2);
  return "unknown command '" + name + "' (commands: " + known + ")";
}

// --- running frames ---------------------------------------------------------

std::string Harness::Wait(const std::vector<Token>& t) {
  // Steps frames until enough game time has passed. Since a timescale of 0 would make that
  // endless, it also gives up when game time has not moved for kDefaultTimeout driver seconds.
  float seconds = 0.0f;
  if (t.size() != 2 || !ParseNumber(t[1].text, seconds) || seconds < 0.0f || seconds > kMaxWaitSeconds)
    return Usage("wait SECONDS (game time, a number from 0 to 3600)");
  const double start = world_.time().time;
  // The small allowance absorbs rounding in the summed frame times: after sixty steps of 1/60 s
  // the clock may read just under 1, and "wait 1" would otherwise run one frame more. With "wait
  // 0" the target is already behind, so no frame runs.
  const double target = start + seconds - 1e-6;
  double lastGame = start;
  double lastProgress = driver_->realSeconds();
  int64_t stillFrames = 0;
  auto stillSince = std::chrono::steady_clock::now();
  while (world_.time().time < target) {
    if (driver_->stopRequested()) return "interrupted by a signal";
    driver_->Step();
    ++stillFrames;
    // Any forward movement restarts the stall measurement, so a slow timescale may make the wait
    // last far longer than the timeout without failing it.
    if (world_.time().time > lastGame) {
      lastGame = world_.time().time;
      lastProgress = driver_->realSeconds();
      stillFrames = 0;
      stillSince = std::chrono::steady_clock::now();
    } else if (driver_->realSeconds() - lastProgress >= kDefaultTimeout) {
      char msg[120];
      std::snprintf(msg, sizeof msg, "expected %.2f s of game time to pass, got %.2f s: ", seconds,
                    lastGame - start);
      return msg + std::string("game time stood still for ") +
             WaitedText(driver_->clock(), driver_->realSeconds() - lastProgress, stillFrames,
                        stillSince) +
             " (timescale " + FloatText(world_.time().timeScale) + ")";
    }
  }
  return {};
}

// Needs no stall check, unlike Wait, because it follows the driver's clock and not game time, so
// it also ends while the game is paused. On the virtual clock "wait-real 2" is about 120 frames.
std::string Harness::WaitReal(const std::vector<Token>& t) {
  float seconds = 0.0f;
  if (t.size() != 2 || !ParseNumber(t[1].text, seconds) || seconds < 0.0f || seconds > kMaxWaitSeconds)
    return Usage("wait-real SECONDS (real time, a number from 0 to 3600)");
  const double target = driver_->realSeconds() + seconds - 1e-6;
  while (driver_->realSeconds() < target) {
    if (driver_->stopRequested()) return "interrupted by a signal";
    driver_->Step();
  }
  return {};
}

// Runs exactly N steps whatever time they take, unless a stop is requested; "frames 0" is valid
// and does nothing.
std::string Harness::Frames(const std::vector<Token>& t) {
  int n = 0;
  if (t.size() != 2 || !ParseNumber(t[1].text, n) || n < 0 || n > kMaxFrames)
    return Usage("frames N (a whole number from 0 to 10000000)");
  for (int i = 0; i < n; ++i) {
    if (driver_->stopRequested()) return "interrupted by a signal";
    driver_->Step();
  }
  return {};
}

std::string Harness::Until(const std::vector<Token>& t) {
  Condition c;
  // Starts after the command word. Parse moves pos past the condition it reads, so what remains
  // can only be the optional timeout.
  size_t pos = 1;
  if (std::string err = Condition::Parse(t, pos, c); !err.empty()) return err;
  float timeout = static_cast<float>(kDefaultTimeout);
  if (pos < t.size()) {
    if (!ParseNumber(t[pos].text, timeout) || timeout <= 0.0f || timeout > kMaxWaitSeconds)
      return "the timeout after the condition must be a number of seconds above 0 and at most "
             "3600, got '" +
             t[pos].text + "'";
    ++pos;
  }
  if (pos < t.size()) return "unexpected '" + t[pos].text + "' after the timeout";
  const double start = driver_->realSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  int64_t frames = 0;
  while (true) {
    // Evaluated before the first step, so a condition that already holds passes without running a
    // frame. It also comes before the timeout test, so the state after the last step still gets
    // its chance.
    Check r = c.Evaluate(world_);
    // An error means the condition could not be judged, so the wait ends at once instead of
    // retrying until the timeout.
    if (!r.error.empty()) return r.error;
    if (r.holds) return {};
    if (driver_->realSeconds() - start >= timeout)
      return "expected " + c.Describe() + " within " + FloatText(timeout) + " s, got " + r.got +
             " after " +
             WaitedText(driver_->clock(), driver_->realSeconds() - start, frames, wallStart);
    if (driver_->stopRequested()) return "interrupted by a signal";
    driver_->Step();
    ++frames;
  }
}

std::string Harness::Load(const std::vector<Token>& t) {
  if (t.size() != 2) return Usage("load SCENE");
  Scenes& scenes = world_.scenes();
  const std::string& name = t[1].text;
  // Checked first so that a wrong name fails at once with the list of valid ones, without running
  // any frames.
  if (scenes.BuildIndexOf(name) < 0) {
    std::string list;
    for (const BuildEntry& e : scenes.buildList()) list += (list.empty() ? "" : ", ") + e.name;
    return "no scene named '" + name +
           "' in the build list (scenes: " + (list.empty() ? "none" : list) + ")";
  }
  // A successful load always replaces the Scene, so a failed reload of the
  // running scene is caught too.
  const Scene* before = &scenes.active();
  scenes.Load(name);
  const double start = driver_->realSeconds();
  // The body comes first because the change is carried out while frames run; at least one step is
  // made even if nothing is pending afterwards.
  do {
    if (driver_->stopRequested()) return "interrupted by a signal";
    driver_->Step();
  } while (scenes.pendingChange() && driver_->realSeconds() - start < kDefaultTimeout);
  // Leaving the loop does not mean success: it also ends on the timeout or after a failed load.
  // Both the scene object and its name have to show the change.
  if (&scenes.active() == before || scenes.activeName() != name)
    return "expected scene " + name + " to load, got scene " + scenes.activeName() +
           " (the load failed; see the log)";
  return {};
}

// --- acting -------------------------------------------------------------------

std::string Harness::Press(const std::vector<Token>& t) {
  // Several objects may match the name. The first one that is active, with an interactable button,
  // is clicked; the others only serve to explain a failure.
  if (t.size() != 2) return Usage("press NAME");
  const std::string& name = t[1].text;
  auto all = FindAll(world_, name);
  if (all.empty())
    return "cannot press '" + name +
           "': no object has that name or path (print buttons lists "
           "what can be pressed)";
  GameObject* blocked = nullptr;
  for (GameObject* o : all) {
    Button* b = o->GetComponent<Button>();
    if (!b) continue;
    if (o->activeInHierarchy() && b->interactable) {
      if (!b->Click()) return "cannot press '" + name + "': the button did not take the click";
      return {};
    }
    // Remembers the first match that has a button but cannot be pressed, so the message can say
    // whether it is inactive or not interactable. Matches without a Button never get here.
    if (!blocked) blocked = o;
  }
  // Nothing recorded means that no match had a Button at all, so the first match is named.
  if (!blocked) return "cannot press '" + name + "': " + all.front()->Path() + " has no Button";
  if (!blocked->activeInHierarchy())
    return "cannot press '" + name + "': " + InactiveText(*blocked);
  return "cannot press '" + name + "': it exists (" + blocked->Path() + ") but is not interactable";
}

std::string Harness::Ads(const std::vector<Token>& t) {
  // Passes on the words after "ads" unchecked; the text Apply returns becomes this command's
  // result.
  std::vector<std::string> words;
  for (size_t i = 1; i < t.size(); ++i) words.push_back(t[i].text);
  return world_.ads().settings().Apply(words);
}

std::string Harness::Pointer(const std::vector<Token>& t, bool down) {
  if (t.size() != 2) return Usage(down ? "down NAME" : "up NAME");
  const std::string& name = t[1].text;
  auto all = FindAll(world_, name);
  if (all.empty()) return "no object named '" + name + "'";
  GameObject* inactive = nullptr;
  for (GameObject* o : all) {
    PointerEvents* p = o->GetComponent<PointerEvents>();
    if (!p) continue;
    // An inactive match does not end the search, as a later object with the same name may be
    // active. The first one is kept for the message.
    if (!o->activeInHierarchy()) {
      if (!inactive) inactive = o;
      continue;
    }
    if (down)
      p->PointerDown();
    else
      p->PointerUp();
    return {};
  }
  if (inactive) return "cannot touch '" + name + "': " + InactiveText(*inactive);
  return "cannot touch '" + name + "': " + all.front()->Path() + " has no PointerEvents";
}

std::string Harness::Call(const std::vector<Token>& t) {
  // Works in three steps: find the component and method, read the argument in the kind that method
  // declares, then call. Each of the first two can end the command, so a bad argument is reported
  // without the method having run.
  if (t.size() != 3 && t.size() != 4) return Usage("call TARGET METHOD [ARG]");
  const std::string& method = t[2].text;
  const CallTarget target = FindCallTarget(t[1], method);
  if (!target.error.empty()) return target.error;
  const CallArg arg = ReadCallArg(*target.method, method, t.size() == 4 ? &t[3] : nullptr);
  if (!arg.error.empty()) return arg.error;
  // A named local, so that it lasts until the call below has returned.
  detail::CallerScope as(*target.component, target.method->name.c_str());
  target.method->call(*target.component, arg.value);
  return {};
}

Harness::CallTarget Harness::FindCallTarget(const Token& target, const std::string& method) const {
  // An unquoted '@' selects a class instead of an object name. Quoting the target reaches an
  // object whose name really starts with '@'.
  if (target.text.starts_with('@') && !target.quoted)
    return FindCallTargetOfClass(std::string_view(target.text).substr(1), method);
  auto all = FindAll(world_, target.text);
  if (all.empty()) return {.error = "no object named '" + target.text + "'"};
  // Only the first match is searched, and whether it is active is not checked, unlike in the class
  // form below.
  GameObject* o = all.front();
  std::string listed;
  for (const auto& c : o->components()) {
    // Components without a class description have no methods to look up, so they are missing from
    // the error list too.
    if (!c->desc()) continue;
    if (const MethodDesc* m = FindMethodIn(c->desc(), method)) return {c.get(), m, {}};
    listed += (listed.empty() ? "" : "; ") + c->desc()->name + ": " + MethodList(c->desc());
  }
  return {.error = "'" + o->Path() + "' has no method '" + method +
                   "'; its methods: " + (listed.empty() ? "none" : listed)};
}

// Picks the first component of the class, or of a class derived from it, on an active object. The
// method is then looked up from that component's own class, so naming a base class still reaches
// methods of the derived one.
Harness::CallTarget Harness::FindCallTargetOfClass(std::string_view className,
                                                   const std::string& method) const {
  const ClassDesc* cls = ClassRegistry::Get().Find(className);
  if (!cls) return {.error = "no class named '" + std::string(className) + "'"};
  Component* component = nullptr;
  int inactive = 0;
  for (GameObject* o : world_.objects()) {
    // Destroyed objects can still be in the world's list, so they have to be skipped explicitly.
    if (o->destroyed()) continue;
    for (const auto& c : o->components()) {
      if (!c->desc() || !c->desc()->IsA(*cls)) continue;
      if (!o->activeInHierarchy()) {
        // Used only in the message when no active component turns up, to tell "none exists" from
        // "all are switched off".
        ++inactive;
        continue;
      }
      component = c.get();
      break;
    }
    // The break above leaves only the component loop; this one stops the object loop as well.
    if (component) break;
  }
  if (!component)
    return {.error = "no active object has a " + cls->name + " component" +
                     (inactive ? " (" + std::to_string(inactive) + " inactive)" : "")};
  const MethodDesc* m = FindMethodIn(component->desc(), method);
  if (!m)
    return {.error = "class " + cls->name + " has no method '" + method +
                     "'; its methods: " + MethodList(component->desc())};
  return {component, m, {}};
}

Harness::CallArg Harness::ReadCallArg(const MethodDesc& m, const std::string& method,
                                      const Token* a) const {
  const std::string kindName =
      (m.arg == ArgKind::Int ? "an " : "a ") + std::string(KindText(m.arg));
  // A method without an argument refuses an extra word instead of ignoring it, so a mistake in the
  // script shows up.
  if (m.arg == ArgKind::None) {
    if (a) return {.error = method + " takes no argument"};
    return {};
  }
  if (!a) return {.error = method + " needs " + kindName + " argument"};
  // Built once for all the conversions below; it needs the argument's text, so it must come after
  // the null check.
  const CallArg bad{.error = method + " takes " + kindName + "; '" + a->text + "' is not one"};
  switch (m.arg) {
    case ArgKind::None:
      break;
    case ArgKind::Int: {
      int v = 0;
      if (!ParseNumber(a->text, v)) return bad;
      return {.value = v};
    }
    case ArgKind::Float: {
      float v = 0.0f;
      if (!ParseNumber(a->text, v)) return bad;
      return {.value = v};
    }
    case ArgKind::Bool:
      // Only these exact spellings are accepted: "on" is true and "off" is false, while "True" or
      // "yes" is an error.
      if (a->text == "true" || a->text == "1" || a->text == "on") return {.value = true};
      if (a->text == "false" || a->text == "0" || a->text == "off") return {.value = false};
      return bad;
    case ArgKind::String:
      return {.value = a->text};
    case ArgKind::Object: {
      auto objs = FindAll(world_, a->text);
      if (objs.empty()) return {.error = "no object named '" + a->text + "' to pass to " + method};
      // As with call targets, the first object of that name is the one passed.
      return {.value = Ref<GameObject>(objs.front())};
    }
  }
  return {};
}

std::string Harness::SetKey(const std::vector<Token>& t) {
  constexpr std::string_view kUsage = "set-key KEY int|float|string VALUE";
  if (t.size() != 4) return Usage(kUsage);
  const std::string& key = t[1].text;
  const std::string& type = t[2].text;
  const std::string& value = t[3].text;
  if (key.empty()) return "set-key: the key is empty; usage: " + std::string(kUsage);
  ProfileStore& store = world_.store();
  // The type word decides how the value is read and stored: "set-key coins int 5" stores a number,
  // "set-key coins string 5" the text "5". A value that does not parse returns before the store is
  // touched.
  if (type == "int") {
    int32_t v = 0;
    if (!ParseNumber(value, v)) return "set-key " + key + ": '" + value + "' is not an int";
    store.SetInt(key, v);
  } else if (type == "float") {
    float v = 0.0f;
    if (!ParseNumber(value, v)) return "set-key " + key + ": '" + value + "' is not a float";
    store.SetFloat(key, v);
  } else if (type == "string") {
    store.SetString(key, value);
  } else {
    return "unknown key type '" + type + "'; usage: " + std::string(kUsage);
  }
  return {};
}

// The single-shot counterpart of Until: it judges the condition once, runs no frames and takes no
// timeout, so a word after the condition is an error.
std::string Harness::Expect(const std::vector<Token>& t) {
  Condition c;
  size_t pos = 1;
  if (std::string err = Condition::Parse(t, pos, c); !err.empty()) return err;
  if (pos < t.size()) return "unexpected '" + t[pos].text + "' after the condition";
  Check r = c.Evaluate(world_);
  if (!r.error.empty()) return r.error;
  if (!r.holds) return "expected " + c.Describe() + ", got " + r.got;
  return {};
}

// --- showing state ------------------------------------------------------------

void Harness::PrintTree(const GameObject& o, int depth) {
  out_ << std::string(2 * depth, ' ') << o.name;
  if (!o.activeSelf()) out_ << " (inactive)";
  if (!o.tag.empty()) out_ << " tag=" << o.tag;
  if (!o.components().empty()) {
    out_ << " [";
    bool first = true;
    for (const auto& c : o.components()) {
      out_ << (first ? "" : ", ") << ComponentName(*c);
      first = false;
    }
    out_ << "]";
  }
  out_ << '\n';
  // Destroyed children may still hang on their parent, so they are left out together with
  // everything below them. Each level adds two spaces of indent.
  for (const Transform* child : o.transform().children())
    if (!child->gameObject().destroyed()) PrintTree(child->gameObject(), depth + 1);
}

std::string Harness::Print(const std::vector<Token>& t) {
  constexpr std::string_view kUsage = "print keys [PREFIX] | print tree [PATH] | print buttons";
  if (t.size() < 2 || t.size() > 3) return Usage(kUsage);
  const std::string& what = t[1].text;
  if (what == "keys") {
    // An empty prefix matches every key, so the plain form needs no separate branch.
    std::string prefix = t.size() == 3 ? t[2].text : "";
    int n = 0;
    for (const auto& [key, value] : world_.store().Values())
      if (key.starts_with(prefix)) {
        out_ << "  " << key << " = " << ValueText(value) << '\n';
        ++n;
      }
    if (n == 0) out_ << "  (no keys" << (prefix.empty() ? "" : " starting with " + prefix) << ")\n";
  } else if (what == "tree") {
    if (t.size() == 3) {
      auto all = FindAll(world_, t[2].text);
      if (all.empty()) return "no object named '" + t[2].text + "'";
      PrintTree(*all.front(), 1);
    } else {
      for (Scene* s : world_.scenes().loaded()) {
        out_ << "scene " << s->name() << (s->persistent() ? " (kept across scene changes)" : "")
             << '\n';
        for (const GameObject* root : s->roots())
          if (!root->destroyed()) PrintTree(*root, 1);
      }
    }
  } else if (what == "buttons") {
    if (t.size() != 2) return Usage(kUsage);
    int n = 0;
    for (GameObject* o : world_.objects()) {
      // Together with the next test, this applies the same conditions Press sets before clicking:
      // active, with a Button, and interactable.
      if (o->destroyed() || !o->activeInHierarchy()) continue;
      Button* b = o->GetComponent<Button>();
      if (!b || !b->interactable) continue;
      out_ << "  " << o->Path();
      if (const Text* label = o->GetComponentInChildren<Text>()) out_ << "  " << Quote(label->text);
      out_ << '\n';
      ++n;
    }
    if (n == 0) out_ << "  (no pressable buttons)\n";
  } else {
    return Usage(kUsage);
  }
  // The lines above end in '\n' without flushing, so the listing is pushed out once here.
  out_.flush();
  return {};
}

// --- hooks for later layers -----------------------------------------------------

std::string Harness::DriverInput(const std::vector<Token>& t) {
  constexpr std::string_view kUsage = "input throttle|brake|steer VALUE";
  if (t.size() != 3) return Usage(kUsage);
  const std::string& axis = t[1].text;
  // Points at the chosen hook without calling it, so that the value is checked first: a bad number
  // is reported even when no hook is set.
  const std::function<std::string(float)>* hook = nullptr;
  float lo = 0.0f;
  if (axis == "throttle") {
    hook = &driverHook_.throttle;
  } else if (axis == "brake") {
    hook = &driverHook_.brake;
  } else if (axis == "steer") {
    hook = &driverHook_.steer;
    // Only steering has a negative side: "input steer -0.5" is accepted, while "input brake -0.5"
    // is refused.
    lo = -1.0f;
  } else {
    return "unknown input '" + axis + "'; usage: " + std::string(kUsage);
  }
  float v = 0.0f;
  if (!ParseNumber(t[2].text, v) || v < lo || v > 1.0f)
    return "input " + axis + " needs a number from " + FloatText(lo) + " to 1, got '" + t[2].text +
           "'";
  if (!*hook) return "no vehicle layer in this build";
  // The hook's text is the command's result, so a hook must return an empty string for success.
  return (*hook)(v);
}

std::string Harness::Switch(const std::vector<Token>& t) {
  const std::string& name = t[0].text;
  if (t.size() != 2 || (t[1].text != "on" && t[1].text != "off")) return Usage(name + " on|off");
  // Execute sends only "boost" and "autopilot" here, so any name other than boost means autopilot.
  const auto& hook = name == "boost" ? driverHook_.boost : driverHook_.autopilot;
  if (!hook) return "no vehicle layer in this build";
  return hook(t[1].text == "on");
}

std::string Harness::PressKey(const std::vector<Token>& t) {
  static constexpr std::pair<std::string_view, Key> kKeys[] = {
      {"left", Key::Left},       {"right", Key::Right},     {"up", Key::Up},
      {"down", Key::Down},       {"boost", Key::Boost},     {"back", Key::Back},
      {"confirm", Key::Confirm}, {"recover", Key::Recover}, {"restart", Key::Restart}};
  constexpr std::string_view kUsage =
      "press-key left|right|up|down|boost|back|confirm|recover|restart [down|up] (no second word: "
      "a tap)";
  if (t.size() < 2 || t.size() > 3) return Usage(kUsage);
  const Key* key = nullptr;
  for (const auto& [text, k] : kKeys)
    if (t[1].text == text) key = &k;
  if (!key) return Usage(kUsage);
  // Without a third word the press is a tap; writing "tap" out is accepted too.
  const std::string how = t.size() == 3 ? t[2].text : "tap";
  if (how != "tap" && how != "down" && how != "up") return Usage(kUsage);
  // The key bound to it, through the same router as a real key press.
  Scancode code = Scancode::Unknown;
  // Goes through the actions in order and keeps the first scancode bound to one that stands for
  // this key. The bindings in force are used, so the command follows keys that were rebound.
  for (int a = 0; a < kActionCount && code == Scancode::Unknown; ++a)
    if (KeyOfAction(Action(a)) == *key)
      for (Scancode k : world_.inputRouter().bindings().keys(Action(a)))
        if (code == Scancode::Unknown) code = k;
  // A tap passes both tests and queues the press before the release; "down" queues only the press,
  // leaving the key held until a later "up".
  if (how != "up") world_.inputRouter().Queue(InputEvent::KeyPress(code, true));
  if (how != "down") world_.inputRouter().Queue(InputEvent::KeyPress(code, false));
  return {};
}

std::string Harness::Screenshot(const std::vector<Token>& t) {
  if (t.size() != 2) return Usage("screenshot FILE");
  // An unset std::function throws when called, so a missing hook has to be turned into an error
  // message first.
  if (!screenshotHook_)
    return "no offscreen renderer in this build (screenshots need the device layer)";
  return screenshotHook_(t[1].text);
}

// The local games service's settings: whether sign-in succeeds and whether
// its app counts as installed.
std::string Harness::Games(const std::vector<Token>& t) {
  // Requires exactly three words, so a missing or extra word falls through to the usage text, as
  // does an unknown value.
  const auto is = [&](const char* what, const char* a, const char* b) {
    return t.size() == 3 && t[1].text == what && (t[2].text == a || t[2].text == b);
  };
  if (is("signin", "ok", "fail")) {
    world_.localGames().signInFails = t[2].text == "fail";
  } else if (is("app", "installed", "missing")) {
    if (t[2].text == "installed")
      world_.localDialogs().installedPackages.insert(LocalGamesService::kAppPackage);
    else
      world_.localDialogs().installedPackages.erase(LocalGamesService::kAppPackage);
  } else {
    return Usage("games signin ok|fail | games app installed|missing");
  }
  return "";
}

}  // namespace sky
