// Parsing of the skyramp command line.
#include "platform/command_line.h"

#include <algorithm>
#include <charconv>

namespace sky {
namespace {

// Adjacent literals join into one string, so each line needs its own \n. The option branches in
// ParseCommandLine are separate code: a new option has to be added in both places.
constexpr std::string_view kUsage =
    "usage: skyramp [--headless] [--profile PATH | --fresh] [--seed N] [--script FILE]\n"
    "               [--realtime] [--scene NAME] [--fullscreen] [--fps-cap N] [--no-vsync]\n"
    "               [--screenshot-at SECONDS:FILE]... [--data DIR] [--ad-settings FILE]\n"
    "               [--games-signin-fails] [--games-app-missing] [--help | --version]\n"
    "  --headless      run with no window (tests, automation)\n"
    "  --profile PATH  use the profile file at PATH\n"
    "  --fresh         start from an empty profile that is never saved\n"
    "  --seed N        seed the game's random numbers (a whole number, 0 = from the clock)\n"
    "  --script FILE   run a harness script; exit 0 when it passes, 1 when it fails\n"
    "  --realtime      frames take wall time (about 60 per second) instead of 1/60 s each\n"
    "  --scene NAME    start in scene NAME instead of the first scene of the build\n"
    "  --fullscreen    start in fullscreen (F11 or Alt+Enter switches while playing)\n"
    "  --fps-cap N     draw at most N frames per second (0 = the display's rate)\n"
    "  --no-vsync      do not wait for the display between frames\n"
    "  --screenshot-at SECONDS:FILE\n"
    "                  save the frame shown after SECONDS as a PNG (may be repeated;\n"
    "                  with --headless the run ends after the last one)\n"
    "  --data DIR      read the game's data from DIR (also: environment SKYRAMP_DATA)\n"
    "  --ad-settings FILE\n"
    "                  how the simulated ad networks behave (JSON; default\n"
    "                  settings/ads.json in the game's data)\n"
    "  --games-signin-fails\n"
    "                  the games service refuses to sign the player in\n"
    "  --games-app-missing\n"
    "                  the games app counts as not installed (sign-in offers to install it)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "exit status: 0 when done, 1 when a script check fails or the game cannot start,\n"
    "2 for a bad command line\n";

// Takes decimal digits only, to the end of the text: "12" passes; "+12", "12x", "" and 4294967296,
// which overflows, fail. `out` may be written even on failure (12 for "12x"), so callers use it
// only on true.
bool ParseSeed(std::string_view text, uint32_t& out) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first colon, so the path may hold more of them: "2:a:b.png" gives 2 seconds and
// "a:b.png".
bool ParseScreenshot(std::string_view text, ScreenshotAt& out) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string_view number = text.substr(0, colon);
  double seconds = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  // from_chars also reads "nan" and "inf". The negated comparison refuses NaN, which compares
  // false with everything, and the upper bound refuses infinity.
  if (ec != std::errc() || end != number.data() + number.size() || !(seconds >= 0.0) ||
      seconds > 1e7)
    return false;
  out.seconds = seconds;
  out.path = std::string(text.substr(colon + 1));
  return true;
}

}  // namespace

std::string_view CommandLineUsage() {
  return kUsage;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args,
                                            std::string& error) {
  CommandLine cl;
  // These tell "given" apart from "has its default value", which the fields of cl alone cannot:
  // --fps-cap 0 equals the default cap. The headless check after the loop relies on that.
  bool seenHeadless = false, seenRealtime = false, seenFullscreen = false, seenNoVsync = false;
  bool seenFpsCap = false, noVsync = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;  // from "--seed=3"
    // Splits at the first '=', so "--scene=a=b" gives the name --scene and the value "a=b".
    // Arguments with a single dash stay whole, which makes "-h=1" an unknown option.
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }

    // The value of an option that takes one, from "--x=v" or the next argument.
    auto value = [&](std::string_view what) -> std::optional<std::string_view> {
      if (inlineValue) {
        if (inlineValue->empty()) {
          error = std::string(name) + " needs " + std::string(what);
          return std::nullopt;
        }
        return inlineValue;
      }
      // A following "--" word is taken for the next option, so "--seed --fresh" reports a missing
      // value; a value that starts with "--" has to use the "=" form. A single dash passes: the -5
      // of "--seed -5" is taken here and refused later by ParseSeed.
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        error = std::string(name) + " needs " + std::string(what);
        return std::nullopt;
      }
      // Moves the loop's own index, captured by reference, so the loop does not read the value
      // again as an option.
      return args[++i];
    };
    auto once = [&](bool already) {
      if (already) error = std::string(name) + " is given more than once";
      return !already;
    };
    // For options without a value. `seen` guards against repeats and `target` is the field to
    // switch on; both change only when the checks pass.
    auto flag = [&](bool& seen, bool& target) {
      if (inlineValue) {
        error = std::string(name) + " takes no value";
        return false;
      }
      if (!once(seen)) return false;
      seen = target = true;
      return true;
    };

    // Returns at once, so later arguments and the checks after the loop are not reached: "--fresh
    // --profile p --help" succeeds. A bad argument before it has already ended the parse.
    if (name == "--help" || name == "-h") {
      cl.help = true;
      return cl;
    } else if (name == "--version") {
      cl.version = true;
      return cl;
    } else if (name == "--data") {
      if (!once(cl.dataDir.has_value())) return std::nullopt;
      auto v = value("a folder");
      if (!v) return std::nullopt;
      cl.dataDir = std::string(*v);
    } else if (name == "--headless") {
      if (!flag(seenHeadless, cl.headless)) return std::nullopt;
    } else if (name == "--realtime") {
      if (!flag(seenRealtime, cl.realtime)) return std::nullopt;
    } else if (name == "--games-signin-fails") {
      // The field starts false and only this branch sets it, so its value also tells whether the
      // option came before.
      bool seen = cl.gamesSignInFails;
      if (!flag(seen, cl.gamesSignInFails)) return std::nullopt;
    } else if (name == "--games-app-missing") {
      bool seen = cl.gamesAppMissing;
      if (!flag(seen, cl.gamesAppMissing)) return std::nullopt;
    } else if (name == "--fresh") {
      bool seen = cl.fresh;
      if (!flag(seen, cl.fresh)) return std::nullopt;
    } else if (name == "--profile") {
      if (!once(cl.profilePath.has_value())) return std::nullopt;
      auto v = value("a file path");
      if (!v) return std::nullopt;
      cl.profilePath = std::string(*v);
    } else if (name == "--script") {
      if (!once(cl.script.has_value())) return std::nullopt;
      auto v = value("a script file");
      if (!v) return std::nullopt;
      cl.script = std::string(*v);
    } else if (name == "--ad-settings") {
      if (!once(cl.adSettings.has_value())) return std::nullopt;
      auto v = value("a settings file");
      if (!v) return std::nullopt;
      cl.adSettings = std::string(*v);
    } else if (name == "--scene") {
      if (!once(cl.scene.has_value())) return std::nullopt;
      auto v = value("a scene name");
      if (!v) return std::nullopt;
      cl.scene = std::string(*v);
    } else if (name == "--seed") {
      if (!once(cl.seed.has_value())) return std::nullopt;
      auto v = value("a number");
      if (!v) return std::nullopt;
      uint32_t seed = 0;
      if (!ParseSeed(*v, seed)) {
        error = "--seed needs a whole number from 0 to 4294967295, got '" + std::string(*v) + "'";
        return std::nullopt;
      }
      cl.seed = seed;
    } else if (name == "--fullscreen") {
      if (!flag(seenFullscreen, cl.fullscreen)) return std::nullopt;
    } else if (name == "--no-vsync") {
      // noVsync only gives flag() a target to set: the field in cl has the opposite sense and is
      // cleared below.
      if (!flag(seenNoVsync, noVsync)) return std::nullopt;
      cl.vsync = false;
    } else if (name == "--fps-cap") {
      if (!once(seenFpsCap)) return std::nullopt;
      seenFpsCap = true;
      auto v = value("a number of frames per second");
      if (!v) return std::nullopt;
      uint32_t cap = 0;
      // ParseSeed serves as a general whole-number parser here. The limit also keeps the cast to
      // int in range.
      if (!ParseSeed(*v, cap) || cap > 1000) {
        error = "--fps-cap needs a whole number from 0 to 1000, got '" + std::string(*v) + "'";
        return std::nullopt;
      }
      cl.fpsCap = static_cast<int>(cap);
    } else if (name == "--screenshot-at") {
      // No once() here: each use adds another shot.
      auto v = value("SECONDS:FILE");
      if (!v) return std::nullopt;
      ScreenshotAt shot;
      if (!ParseScreenshot(*v, shot)) {
        error = "--screenshot-at needs SECONDS:FILE (like 2.5:splash.png), got '" +
                std::string(*v) + "'";
        return std::nullopt;
      }
      cl.screenshots.push_back(std::move(shot));
    } else if (arg.starts_with("-")) {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    } else {
      error = "unexpected argument '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop so the order of the two options does not matter.
  if (cl.fresh && cl.profilePath) {
    error = "--fresh and --profile cannot be used together";
    return std::nullopt;
  }
  // Tests what was given, not the resulting values, so --headless --fps-cap 0 is refused too. With
  // several of them, the message names the first in the order --fullscreen, --no-vsync, --fps-cap.
  if (cl.headless && (seenFullscreen || seenNoVsync || seenFpsCap)) {
    error = std::string(seenFullscreen ? "--fullscreen" : seenNoVsync ? "--no-vsync" : "--fps-cap") +
            " needs the window; it cannot be used with --headless";
    return std::nullopt;
  }
  // A stable sort keeps shots with the same time in the order they were given.
  std::stable_sort(cl.screenshots.begin(), cl.screenshots.end(),
                   [](const ScreenshotAt& a, const ScreenshotAt& b) { return a.seconds < b.seconds; });
  return cl;
}

}  // namespace sky
