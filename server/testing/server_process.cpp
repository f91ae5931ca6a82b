/*
 * Runs a server binary as a child process and builds recordings and run bodies to send it. Start
 * forks, points the child's stdout at a pipe and reads until a line break arrives, then takes the
 * port from that text. Kill and Stop signal the child, wait for it and reset pid_, which tells the
 * destructor whether a child is left to end. MakeRun puts the encoded bytes MakeGhost returns into
 * Base64.
 */
#include "server/testing/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "game/session/GhostRecording.h"
#include "server/base64.h"

namespace skyramp::server {

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::string& binary,
                                                    const std::string& database,
                                                    const std::string& logPath, std::string& error,
                                                    const std::vector<std::string>& extra) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the server; the copy dup2 makes on descriptor 1 does
  // not carry the flag and survives execv.
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--database", database};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    if (log >= 0) dup2(log, 2);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // With the parent's write end closed, read returns 0 once the child has exited, so a failed
  // start ends the loop before the deadline.
  close(out[1]);
  if (log >= 0) close(log);
  auto process = std::unique_ptr<ServerProcess>(new ServerProcess);
  process->pid_ = pid;
  // Its first line: "skyramp-server: listening on http://127.0.0.1:PORT".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  // Earlier colons follow the program name and the scheme, so the last one stands before the port;
  // atoi then stops at the line break.
  const size_t colon = line.rfind(':');
  if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
    error = "the server did not start (see " + logPath + ")";
    // Leaving here destroys process, whose destructor kills and reaps the child.
    return nullptr;
  }
  process->port_ = std::atoi(line.c_str() + colon + 1);
  return process;
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Kill();
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MakeGhost(float seconds) {
  GhostRecording rec(0);
  GhostPose pose;
  for (float t = 0.0f; t <= seconds; t += 0.1f) {
    pose.position = {0.0f, 40.0f, t * 20.0f};
    rec.Feed(t, pose);
  }
  rec.finishTime = seconds;
  rec.Close({0.0f, 0.0f, 20.0f});
  return rec.Encode();
}

nlohmann::json MakeRun(const std::string& level, double seconds, const std::vector<double>& splits,
                       const std::string& ghost) {
  nlohmann::json s = nlohmann::json::array();
  // A null keeps the later splits at their index: 12.5, -1, 30 becomes 12.5, null, 30.
  for (double v : splits) s.push_back(v < 0 ? nlohmann::json(nullptr) : nlohmann::json(v));
  return {{"level", level},
          {"time", seconds},
          {"splits", s},
          {"version", "0.1"},
          {"ghost", EncodeBase64(ghost)}};
}

}  // namespace skyramp::server
