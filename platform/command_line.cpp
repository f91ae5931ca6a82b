// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing of the skyramp command line: one table of options, read in order.
#include "platform/command_line.h"

#include <algorithm>
#include <charconv>

#include "platform/scores_server_url.h"

namespace sky {
namespace {

// Reads an option's value into the command line; returns why it is refused, or "".
using ApplyValue = std::string (*)(CommandLine& cl, std::string_view value);
// The same for an option that takes two values.
using ApplyTwo = std::string (*)(CommandLine& cl, std::string_view first, std::string_view second);

// One row of the option table. In kOptions each row fills exactly one of set, apply and applyTwo.
// Parser::Read tells a flag by its empty metavar and then calls set, so an option with a value
// must have a metavar as well as its apply function.
struct Option {
  std::string_view name = {};
  std::string_view metavar = {};  // the value in the usage text; empty: a flag
  std::string_view needs = {};    // what the value is, as the "needs" message says
  std::string_view help = {};     // lines of the usage text (split on '\n')
  // Unless this is true, giving the option a second time is an error.
  bool repeatable = false;
  void (*set)(CommandLine&) = nullptr;  // a flag: what giving it does
  ApplyValue apply = nullptr;           // an option with a value
  ApplyTwo applyTwo = nullptr;          // an option with two values
};

// The whole text has to be the number: "12x" and "" are refused, and so is a value too big for 32
// bits. `out` may already be written when this returns false ("12x" leaves 12), so use it only on
// true.
bool ParseWhole(std::string_view text, uint32_t& out) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseScreenshot(std::string_view text, ScreenshotAt& out) {
  // Split at the first colon, so the file name may hold more of them: "2.5:a:b.png" is 2.5 seconds
  // and the file "a:b.png".
  const size_t colon = text.find(':');
  // Both sides of the colon must have something in them.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string_view number = text.substr(0, colon);
  double seconds = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  // from_chars also accepts "nan" and "inf". The negated comparison refuses NaN, and the upper
  // limit refuses infinity.
  if (ec != std::errc() || end != number.data() + number.size() || !(seconds >= 0.0) ||
      seconds > 1e7)
    return false;
  out.seconds = seconds;
  out.path = std::string(text.substr(colon + 1));
  return true;
}

// A text option stored as given.
template <std::optional<std::string> CommandLine::*field>
std::string Store(CommandLine& cl, std::string_view value) {
  // An empty value is stored too, so the field tells "given as empty" from "not given".
  cl.*field = std::string(value);
  return {};
}

std::string ApplySeed(CommandLine& cl, std::string_view value) {
  uint32_t seed = 0;
  // The upper limit in the message is the largest uint32_t; anything above it already fails in
  // ParseWhole.
  if (!ParseWhole(value, seed))
    return "--seed needs a whole number from 0 to 4294967295, got '" + std::string(value) + "'";
  cl.seed = seed;
  return {};
}

std::string ApplyFpsCap(CommandLine& cl, std::string_view value) {
  uint32_t cap = 0;
  if (!ParseWhole(value, cap) || cap > 1000)
    return "--fps-cap needs a whole number from 0 to 1000, got '" + std::string(value) + "'";
  cl.fpsCap = static_cast<int>(cap);
  // Records that the option was given, since a cap of 0 is a valid choice and could not be told
  // from the option being absent. DisplayOverridesOf relies on it.
  cl.fpsCapGiven = true;
  return {};
}

std::string ApplyScoresServer(CommandLine& cl, std::string_view value) {
  std::string error;
  // An empty address skips the check, as it is the way to ask for no server.
  if (!value.empty() && !ParseScoresServerUrl(value, error)) return "--scores-server: " + error;
  cl.scoresServer = std::string(value);
  return {};
}

std::string ApplyExportTrack(CommandLine& cl, std::string_view level, std::string_view file) {
  // Both fields are set together, so CheckTogether needs to look only at exportLevel.
  cl.exportLevel = std::string(level);
  cl.exportFile = std::string(file);
  return {};
}

std::string ApplyLanguage(CommandLine& cl, std::string_view value) {
  // Checks the shape only: one to eight ASCII letters or underscores. "pt_BR" passes and "pt-BR"
  // does not; whether the game has that language is not looked at here.
  const bool letters = !value.empty() && value.size() <= 8 &&
                       std::all_of(value.begin(), value.end(), [](char c) {
                         return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
                       });
  if (!letters)
    return "--language needs a language like de, pt_BR or qps, got '" + std::string(value) + "'";
  cl.language = std::string(value);
  return {};
}

std::string ApplyScreenshot(CommandLine& cl, std::string_view value) {
  ScreenshotAt shot;
  if (!ParseScreenshot(value, shot))
    return "--screenshot-at needs SECONDS:FILE (like 2.5:splash.png), got '" + std::string(value) +
           "'";
  // Kept in the order given for now; Parser::Run sorts them by time at the end.
  cl.screenshots.push_back(std::move(shot));
  return {};
}

// Kept by hand, as it groups the options that go together; a new option goes
// here and in the table below.
constexpr std::string_view kSynopsis =
    "usage: skyramp [--headless] [--profile PATH | --fresh] [--seed N] [--script FILE]\n"
    "               [--realtime] [--scene NAME] [--fullscreen | --window]\n"
    "               [--fps-cap N] [--no-vsync]\n"
    "               [--screenshot-at SECONDS:FILE]... [--data DIR] [--ad-settings FILE]\n"
    "               [--games-signin-fails] [--games-app-missing] [--scores-server URL]\n"
    "               [--language LANG] [--verbose]\n"
    "       skyramp [--profile PATH] --export-track LEVEL FILE | --import-track FILE\n"
    "               [--help | --version]\n";

constexpr std::string_view kExitStatus =
    "exit status: 0 when done, 1 when a script check fails or the game cannot start,\n"
    "2 for a bad command line\n";

// The options in the order the usage lists them. --help and --version are
// read before this table (they end the parse).
const Option kOptions[] = {
    {.name = "--headless",
     .help = "run with no window (tests, automation)",
     .set = [](CommandLine& cl) { cl.headless = true; }},
    {.name = "--profile",
     .metavar = "PATH",
     .needs = "a file path",
     .help = "use the profile file at PATH",
     .apply = Store<&CommandLine::profilePath>},
    {.name = "--fresh",
     .help = "start from an empty profile that is never saved",
     .set = [](CommandLine& cl) { cl.fresh = true; }},
    {.name = "--seed",
     .metavar = "N",
     .needs = "a number",
     .help = "seed the game's random numbers (a whole number, 0 = from the clock)",
     .apply = ApplySeed},
    {.name = "--script",
     .metavar = "FILE",
     .needs = "a script file",
     .help = "run a harness script; exit 0 when it passes, 1 when it fails",
     .apply = Store<&CommandLine::script>},
    {.name = "--realtime",
     .help = "frames take wall time (about 60 per second) instead of 1/60 s each",
     .set = [](CommandLine& cl) { cl.realtime = true; }},
    {.name = "--scene",
     .metavar = "NAME",
     .needs = "a scene name",
     .help = "start in scene NAME instead of the first scene of the build",
     .apply = Store<&CommandLine::scene>},
    {.name = "--fullscreen",
     .help = "start in fullscreen (F11 or Alt+Enter switches while playing)",
     .set = [](CommandLine& cl) { cl.fullscreen = true; }},
    {.name = "--window",
     .help = "start in a window, whatever the settings say",
     .set = [](CommandLine& cl) { cl.windowed = true; }},
    {.name = "--fps-cap",
     .metavar = "N",
     .needs = "a number of frames per second",
     .help = "draw at most N frames per second (0 = the display's rate)",
     .apply = ApplyFpsCap},
    {.name = "--no-vsync",
     .help = "do not wait for the display between frames",
     .set = [](CommandLine& cl) { cl.vsync = false; }},
    {.name = "--screenshot-at",
     .metavar = "SECONDS:FILE",
     .needs = "SECONDS:FILE",
     .help = "save the frame shown after SECONDS as a PNG (may be repeated;\n"
             "with --headless the run ends after the last one)",
     .repeatable = true,
     .apply = ApplyScreenshot},
    {.name = "--data",
     .metavar = "DIR",
     .needs = "a folder",
     .help = "read the game's data from DIR (also: environment SKYRAMP_DATA)",
     .apply = Store<&CommandLine::dataDir>},
    {.name = "--ad-settings",
     .metavar = "FILE",
     .needs = "a settings file",
     .help = "how the simulated ad networks behave (JSON; default\n"
             "settings/ads.json in the game's data)",
     .apply = Store<&CommandLine::adSettings>},
    {.name = "--games-signin-fails",
     .help = "the games service refuses to sign the player in",
     .set = [](CommandLine& cl) { cl.gamesSignInFails = true; }},
    {.name = "--games-app-missing",
     .help = "the games app counts as not installed (sign-in offers to install it)",
     .set = [](CommandLine& cl) { cl.gamesAppMissing = true; }},
    {.name = "--scores-server",
     .metavar = "URL",
     .needs = "an http:// or https:// address",
     .help = "share best runs and ghosts with the scores server at URL for this\n"
             "run (\"\": none; the settings keep the profile's own; without one\n"
             "nothing is sent anywhere)",
     .apply = ApplyScoresServer},
    {.name = "--language",
     .metavar = "LANG",
     .needs = "a language",
     .help = "show the game in LANG for this run (de, fr, es, pt_BR, pl, ru; en for\n"
             "English; qps: every text lengthened and accented, to test layouts)",
     .apply = ApplyLanguage},
    {.name = "--verbose",
     .help = "print the game's debug lines too (also: environment SKYRAMP_LOG=debug)",
     .set = [](CommandLine& cl) { cl.verbose = true; }},
    {.name = "--export-track",
     .metavar = "LEVEL FILE",
     .needs = "a level (GT1 ... IMP15, or one of your track ids) and a file",
     .help = "write a level's track to FILE and exit, without a window",
     .applyTwo = ApplyExportTrack},
    {.name = "--import-track",
     .metavar = "FILE",
     .needs = "a track file",
     .help = "check a track file, add it to your tracks and exit, without a window",
     .apply = Store<&CommandLine::importTrack>},
};

// Shown after the table's options; Parser::Run reads them first, as they end the parse.
const Option kHelpAndVersion[] = {
    {.name = "--help", .help = "show this text"},
    {.name = "--version", .help = "show the version"},
};

// The options a track command (--export-track, --import-track) may come with.
constexpr std::string_view kWithTrackCommands[] = {"--export-track", "--import-track", "--profile",
                                                   "--fresh",        "--data",         "--verbose",
                                                   "--headless"};

// The options that only mean something with a window.
constexpr std::string_view kWindowOnly[] = {"--fullscreen", "--window", "--no-vsync", "--fps-cap"};

// Exact, case-sensitive match on the full name, without any "=value". Null for a name outside
// kOptions, which includes --help and --version.
const Option* FindOption(std::string_view name) {
  for (const Option& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// "  --name VALUE    help", the help in a column; a long head puts it on the next line.
void AppendUsageOf(const Option& o, std::string& out) {
  // The head needs two spaces after it to share a line with its help. "  --profile PATH" has 16
  // characters and just fits in 18; anything longer gets a line of its own.
  constexpr size_t kHelpColumn = 18;
  std::string head = "  " + std::string(o.name);
  if (!o.metavar.empty()) head += " " + std::string(o.metavar);
  out += head;
  if (head.size() + 2 > kHelpColumn) {
    out += "\n";
    // With the head emptied, the first help line below is padded by the full column width.
    head.clear();
  }
  std::string_view help = o.help;
  // Runs at least once, so an option with no help text still ends its line. Only the first line
  // subtracts the head's width; later ones are indented by all 18 columns.
  for (bool first = true; first || !help.empty(); first = false) {
    const size_t nl = help.find('\n');
    out += std::string(kHelpColumn - (first ? head.size() : 0), ' ');
    out += help.substr(0, nl);
    out += "\n";
    // Without a further newline the rest becomes empty, which ends the loop.
    help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
  }
}

std::string MakeUsage() {
  std::string usage(kSynopsis);
  // Rows appear in table order, so moving a row in kOptions moves it in the usage text.
  for (const Option& o : kOptions) AppendUsageOf(o, usage);
  for (const Option& o : kHelpAndVersion) AppendUsageOf(o, usage);
  usage += kExitStatus;
  return usage;
}

// Reads the options one by one; remembers which were given for the checks
// that look at several.
class Parser {
 public:
  // Only a reference to the arguments is kept, so they must outlive the parser.
  explicit Parser(const std::vector<std::string_view>& args) : args_(args) {}

  // Stops at the first fault with a message in `error` and no result. --help and --version return
  // at once, so later arguments are not read and the checks across options are skipped; a fault
  // before them still wins.
  std::optional<CommandLine> Run(std::string& error) {
    for (i_ = 0; i_ < args_.size(); ++i_) {
      const std::string_view arg = args_[i_];
      std::string_view name = arg;
      std::optional<std::string_view> inlineValue;  // from "--seed=3"
      // Splits at the first "=", so "--scene=a=b" gives the name "--scene" and the value "a=b". An
      // argument without the leading "--" is never split.
      if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
      if (name == "--help" || name == "-h") {
        cl_.help = true;
        return cl_;
      }
      if (name == "--version") {
        cl_.version = true;
        return cl_;
      }
      const Option* option = FindOption(name);
      if (!option) {
        // The message quotes the argument as typed, with its "=value" if it had one.
        error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                     : "unexpected argument '" + std::string(arg) + "'";
        return std::nullopt;
      }
      // Read moves i_ past any values it takes from the following arguments, so the loop goes on
      // with the next option.
      error = Read(*option, inlineValue);
      if (!error.empty()) return std::nullopt;
    }
    // Done only after everything is read, which makes the result independent of the order of the
    // options.
    error = CheckTogether();
    if (!error.empty()) return std::nullopt;
    // Stable, so screenshots asked for at the same second keep the order they were given in.
    std::stable_sort(
        cl_.screenshots.begin(), cl_.screenshots.end(),
        [](const ScreenshotAt& a, const ScreenshotAt& b) { return a.seconds < b.seconds; });
    return cl_;
  }

 private:
  std::string Read(const Option& o, std::optional<std::string_view> inlineValue) {
    const std::string name(o.name);
    const bool isFlag = o.metavar.empty();
    // Tests that a value is present, not what it is: "--fresh=" is refused just like "--fresh=1".
    if (isFlag && inlineValue) return name + " takes no value";
    if (o.applyTwo) {
      // "--x a b" or "--x=a b"; neither value may be an option.
      std::vector<std::string_view> values;
      // An inline value counts as the first of the two: "--export-track=GT1 out" gives "GT1" and
      // "out".
      if (inlineValue && !inlineValue->empty()) values.push_back(*inlineValue);
      // Stops at two values, at the end of the arguments or at something starting with "--", so a
      // forgotten value does not swallow the next option. A single leading dash is still taken as
      // a value.
      while (values.size() < 2 && i_ + 1 < args_.size() && !args_[i_ + 1].starts_with("--"))
        values.push_back(args_[++i_]);
      if (!o.repeatable && Given(o.name)) return name + " is given more than once";
      // Noted before the values are checked; Given and CheckTogether both read this list.
      given_.push_back(o.name);
      // Unlike the single-value options below, an empty second argument is refused here too.
      if (values.size() < 2 || values[0].empty() || values[1].empty())
        return name + " needs " + std::string(o.needs);
      return o.applyTwo(cl_, values[0], values[1]);
    }
    if (!o.repeatable && Given(o.name)) return name + " is given more than once";
    // Repeatable options are added each time, so given_ may hold a name more than once.
    given_.push_back(o.name);
    if (isFlag) {
      o.set(cl_);
      return {};
    }
    // The value, from "--x=v" (not empty) or the next argument (not an
    // option; it may be empty: --profile "" keeps the profile in memory).
    std::optional<std::string_view> value;
    if (inlineValue) {
      // "--seed=" leaves the value unset and ends in the "needs" message, while a separate empty
      // argument is handed to apply.
      if (!inlineValue->empty()) value = inlineValue;
    } else if (i_ + 1 < args_.size() && !args_[i_ + 1].starts_with("--")) {
      value = args_[++i_];
    }
    if (!value) return name + " needs " + std::string(o.needs);
    return o.apply(cl_, *value);
  }

  // Returns the message for the first conflict found, or an empty string when the options go
  // together.
  std::string CheckTogether() const {
    if (cl_.fresh && cl_.profilePath) return "--fresh and --profile cannot be used together";
    if (cl_.fullscreen && cl_.windowed) return "--fullscreen and --window cannot be used together";
    if (cl_.exportLevel || cl_.importTrack) {
      // With both commands given this names the export, but that case returns before the name is
      // used.
      const std::string_view command = cl_.exportLevel ? "--export-track" : "--import-track";
      if (cl_.exportLevel && cl_.importTrack)
        return "--export-track and --import-track cannot be used together";
      if (cl_.importTrack && cl_.fresh)
        return "--import-track adds to your tracks; it cannot be used with --fresh, which saves "
               "nothing";
      // Goes through the options in the order typed, so the message names the first unsuitable
      // one: "--seed 3 --import-track f" complains about --seed.
      for (std::string_view option : given_)
        if (std::find(std::begin(kWithTrackCommands), std::end(kWithTrackCommands), option) ==
            std::end(kWithTrackCommands))
          return std::string(option) + " cannot be used with " + std::string(command);
    }
    if (cl_.headless) {
      for (std::string_view option : kWindowOnly)
        if (Given(option))
          return std::string(option) + " needs the window; it cannot be used with --headless";
    }
    return {};
  }

  bool Given(std::string_view name) const {
    return std::find(given_.begin(), given_.end(), name) != given_.end();
  }

  const std::vector<std::string_view>& args_;
  // Index of the argument being read, shared by Run and Read so that Read can consume values.
  size_t i_ = 0;
  CommandLine cl_;
  // Views of the names in kOptions, not of the arguments, so they stay valid for the whole run.
  std::vector<std::string_view> given_;
};

}  // namespace

// Fills in only what the command line asked for; the other overrides keep their defaults. The
// parser refuses --fullscreen with --window, but for a CommandLine filled in some other way the
// window would win.
DisplayOverrides DisplayOverridesOf(const CommandLine& cl) {
  DisplayOverrides o;
  if (cl.fullscreen) o.window = WindowMode::Borderless;
  if (cl.windowed) o.window = WindowMode::Window;
  // Only turning vsync off is passed on, as no option turns it on.
  if (!cl.vsync) o.vsync = false;
  if (cl.fpsCapGiven) o.frameCap = cl.fpsCap;
  return o;
}

std::string_view CommandLineUsage() {
  // Built on the first call and kept until the program ends, so the returned view stays valid.
  static const std::string usage = MakeUsage();
  return usage;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args,
                                            std::string& error) {
  // Judge success by the optional, not by `error`: when --help or --version comes first, `error`
  // keeps whatever the caller had in it.
  return Parser(args).Run(error);
}

}  // namespace sky
