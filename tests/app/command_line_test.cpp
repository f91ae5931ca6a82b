// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: what is accepted, what is refused and how, and the exit
// codes of the built binary for help and bad arguments, and the pages that
// document the options.
#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::optional<sky::CommandLine> Parse(std::vector<std::string_view> args, std::string& error) {
  return sky::ParseCommandLine(args, error);
}

// Each case pairs an argument list with the check run on its parsed result. Between them the cases
// use both ways of giving a value, as the next argument and after an equals sign.
TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string_view> args;
    std::function<void(const sky::CommandLine&)> check;
  };
  const Case cases[] = {
      {{},
       [](const sky::CommandLine& c) {
         EXPECT_FALSE(c.headless || c.fresh || c.realtime || c.help);
         // These options read as false when they were not given. That differs from an empty value,
         // which the last case expects to arrive as an empty string.
         EXPECT_FALSE(c.profilePath || c.seed || c.script || c.scene);
       }},
      {{"--headless", "--fresh", "--seed", "1", "--script", "a.skr"},
       [](const sky::CommandLine& c) {
         EXPECT_TRUE(c.headless && c.fresh);
         EXPECT_EQ(c.seed, 1u);
         EXPECT_EQ(c.script, "a.skr");
       }},
      {{"--profile=/tmp/p.db", "--seed=4294967295", "--scene", "Main", "--realtime"},
       [](const sky::CommandLine& c) {
         EXPECT_EQ(c.profilePath, "/tmp/p.db");
         // The largest seed accepted, 2^32 - 1; the test of refused forms has the next number up,
         // so the two together fix the limit.
         EXPECT_EQ(c.seed, 4294967295u);
         EXPECT_EQ(c.scene, "Main");
         EXPECT_TRUE(c.realtime);
       }},
      // --help and --version win even over a bad argument after them.
      {{"--headless", "--help", "--bogus"}, [](const sky::CommandLine& c) { EXPECT_TRUE(c.help); }},
      {{"--version", "--bogus"}, [](const sky::CommandLine& c) { EXPECT_TRUE(c.version); }},
      {{"--data", "/opt/skyramp", "--headless"},
       [](const sky::CommandLine& c) { EXPECT_EQ(c.dataDir, "/opt/skyramp"); }},
      {{"--scores-server", "https://scores.example.org:8443/"},
       [](const sky::CommandLine& c) { EXPECT_EQ(c.scoresServer, "https://scores.example.org:8443/"); }},
      // Empty: the server set in the profile is turned off.
      {{"--scores-server", ""}, [](const sky::CommandLine& c) { EXPECT_EQ(c.scoresServer, ""); }},
  };
  for (const Case& c : cases) {
    std::string error;
    auto parsed = Parse(c.args, error);
    // The assertion comes before the dereference: a refused list has no result to check, and its
    // message explains the failure.
    ASSERT_TRUE(parsed) << error;
    c.check(*parsed);
  }
}

TEST(CommandLine, RefusedFormsNameTheArgument) {
  // The text is searched for inside the error, so a case may give the whole message or only its
  // telling part. A word with two dashes is not taken as a value, so --script --headless lacks its
  // file, while -3 after --seed is taken as one and refused for its range.
  const std::pair<std::vector<std::string_view>, const char*> cases[] = {
      {{"--fresh", "--profile", "p.db"}, "--fresh and --profile cannot be used together"},
      {{"--seed"}, "--seed needs a number"},
      {{"--seed", "-3"}, "--seed needs a whole number from 0 to 4294967295, got '-3'"},
      {{"--seed", "4294967296"}, "got '4294967296'"},
      {{"--seed", "12abc"}, "got '12abc'"},
      {{"--script", "--headless"}, "--script needs a script file"},
      {{"--profile="}, "--profile needs a file path"},
      {{"--scene", "A", "--scene", "B"}, "--scene is given more than once"},
      {{"--headless", "--headless"}, "--headless is given more than once"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--data", "a", "--data=b"}, "--data is given more than once"},
      {{"--data"}, "--data needs a folder"},
      {{"--scores-server", "ftp://host"}, "is not an http:// or https:// address"},
      {{"--scores-server"}, "--scores-server needs an http:// or https:// address"},
      {{"--turbo"}, "unknown option '--turbo'"},
      {{"level3"}, "unexpected argument 'level3'"},
  };
  for (const auto& [args, message] : cases) {
    // A new string for each case, so a message left by an earlier one cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(Parse(args, error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs the built binary through the shell and waits for it to end. Both strings go into the
// command unquoted, so the caller must quote anything the shell would treat specially.
RunResult RunBinary(const std::string& args, const std::string& env = "") {
  // The process id keeps test processes running side by side off each other's files; calls within
  // one process follow one another and can share the names.
  const std::string base = testing::TempDir() + "skyramp-cl-" + std::to_string(getpid());
  // With SKYRAMP_LOG=debug as env the command starts "env SKYRAMP_LOG=debug", followed by the
  // binary; an empty env leaves the prefix out. Input comes from /dev/null, so the program cannot
  // wait on the terminal.
  const std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(SKYRAMP_BINARY) +
                          " " + args + " >" + base + ".out 2>" + base + ".err </dev/null";
  RunResult r;
  int status = std::system(cmd.c_str());
  // Without a normal exit the code stays -1, which matches none of the codes the tests expect.
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    // Inserting an empty file sets the stream's fail bit, but str() still returns an empty string,
    // which is the right result for a silent run.
    s << in.rdbuf();
    std::filesystem::remove(path);
    return s.str();
  };
  r.out = slurp(base + ".out");
  r.err = slurp(base + ".err");
  return r;
}

TEST(CommandLine, BinaryExitCodes) {
  RunResult help = RunBinary("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: skyramp [--headless]"), std::string::npos) << help.out;

  // Only the seed is wrong here. Unlike help, which prints to stdout and exits 0, a refusal puts
  // both its message and the usage on stderr.
  RunResult bad = RunBinary("--headless --fresh --seed many");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("skyramp: --seed needs a whole number"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("usage: skyramp"), std::string::npos) << bad.err;
}

// A quiet terminal: the game's debug lines stay out of it unless asked for, while
// scripts still see them; after --fresh a signal does not claim to save.
TEST(CommandLine, TheTerminalShowsDebugLinesOnlyWhenAskedFor) {
  const std::string script = std::string(SKYRAMP_TEST_DIR) + "/scripts/startup.skr";
  const std::string run = "--headless --fresh --seed 1 --script " + script;
  // The script and seed are the same in every case, so only the log settings can make a
  // difference. The fourth case sets the variable to error and still expects debug lines, so
  // --verbose has to win over the environment.
  const struct {
    std::string env, args;
    bool debug;
  } cases[] = {{"", run, false},
               {"SKYRAMP_LOG=debug", run, true},
               {"", run + " --verbose", true},
               {"SKYRAMP_LOG=error", run + " --verbose", true},
               {"SKYRAMP_LOG=warning", run, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    RunResult r = RunBinary(c.args, c.env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // "initialize called..." is the advert SDK's, "scene ... loaded" the engine's: both debug.
    EXPECT_EQ(r.err.find("scene 'Main' loaded") != std::string::npos, c.debug) << r.err;
    // Comparing the search result with the flag tests both directions: the line must be there when
    // debug is true and absent when it is false.
    EXPECT_EQ(r.err.find("initialize called") != std::string::npos, c.debug) << r.err;
  }
  // An unknown level is reported but does not stop the game, which still plays the script to exit
  // code 0.
  RunResult bogus = RunBinary(run, "SKYRAMP_LOG=loud");
  EXPECT_EQ(bogus.exitCode, 0);
  EXPECT_NE(bogus.err.find("SKYRAMP_LOG=loud is not a log level"), std::string::npos) << bogus.err;

  // Stopped by a signal on a fresh profile: nothing is saved, so nothing claims to be.
  const std::string base = testing::TempDir() + "skyramp-sig-" + std::to_string(getpid());
  // The signal goes once the main menu is up (the handlers are in place long before), however
  // slow the machine.
  const std::string cmd = "(" + std::string(SKYRAMP_BINARY) +
                          " --headless --fresh --realtime --verbose >/dev/null 2>" + base +
                          ".err </dev/null & pid=$!; for i in $(seq 600); do grep -q \"scene 'Main' "
                          "loaded\" " + base + ".err && break; sleep 0.1; done; kill -TERM $pid; wait $pid)";
  // The shell starts the game in the background and searches its log up to 600 times, 0.1 s apart,
  // so it waits at least a minute before it sends the signal regardless. The final wait lets the
  // game finish writing before the log is read. Only a failure to run the shell is caught here;
  // the log decides the rest.
  ASSERT_NE(std::system(cmd.c_str()), -1);
  std::ifstream in(base + ".err");
  std::stringstream err;
  err << in.rdbuf();
  std::filesystem::remove(base + ".err");
  EXPECT_NE(err.str().find("stopped by a signal"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find("saving the profile"), std::string::npos) << err.str();
}

// The man page and the README keep up with the options the program takes.
TEST(CommandLine, EveryOptionIsDocumented) {
  // The parent of the tests folder is the project root. The macro must not end in a slash, or
  // parent_path would only strip the slash.
  const std::filesystem::path root = std::filesystem::path(SKYRAMP_TEST_DIR).parent_path();
  auto slurp = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::string man = slurp(root / "dist" / "skyramp.6");
  // The man page source writes a hyphen as a backslash and a dash, so an option has to be restored
  // to plain dashes before it can be found. Each round removes one such pair, so the loop ends.
  for (size_t at; (at = man.find("\\-")) != std::string::npos;) man.replace(at, 2, "-");
  const std::string readme = slurp(root / "README.md");
  // A file that cannot be opened reads as empty; stopping here avoids one failure for every
  // option.
  ASSERT_FALSE(man.empty() || readme.empty());

  const std::string usage(sky::CommandLineUsage());
  int options = 0;
  for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at)) {
    size_t end = at + 2;
    // The name runs over letters, digits and dashes, so "--seed N" gives --seed and an equals sign
    // would end it too. The cast is needed because isalnum is undefined for negative char values.
    while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) ||
                                  usage[end] == '-'))
      ++end;
    const std::string option = usage.substr(at, end - at);
    EXPECT_NE(man.find(option), std::string::npos) << option << " is missing from dist/skyramp.6";
    EXPECT_NE(readme.find(option), std::string::npos) << option << " is missing from README.md";
    ++options;
    // Going on from the end of the name keeps dashes inside it from being searched again.
    at = end;
  }
  // Without a lower bound, a usage text in which no option was found would pass with nothing
  // checked.
  EXPECT_GT(options, 10);
}

}  // namespace
