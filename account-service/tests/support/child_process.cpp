/*
 * Test helpers that run a program as a child process, read its standard output line by line with
 * deadlines, collect its exit status, and create a scratch directory that is deleted afterwards.
 * FileDescriptor owns one descriptor and closes it on destruction or reassignment. ChildProcess
 * holds the pipe's read end in a FileDescriptor, a buffer of bytes read but not yet returned as
 * lines, and a cached exit status, so wait and the destructor never reap the child twice.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tolvex::testing {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    // The descriptor already held is closed before the other's is taken, and the source is left at
    // -1 so its destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& stderr_file) {
  int pipe_ends[2];
  // O_CLOEXEC keeps the pipe ends out of the executed program except where dup2 installs copies,
  // because dup2 copies do not inherit the flag.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  FileDescriptor read_end(pipe_ends[0]);
  FileDescriptor write_end(pipe_ends[1]);
  // Standard error goes to a file that is truncated on each run and readable only by its owner.
  const FileDescriptor error_file(::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  const FileDescriptor no_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (error_file.get() < 0 || no_input.get() < 0) throw std::runtime_error("cannot open the child's files");
  // Everything the child needs is prepared before fork: after it, only calls that are
  // safe in a child of a threaded process.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Recorded before fork so the child can tell whether its parent has already exited.
  const pid_t parent = ::getpid();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A test that crashes or is killed by its time limit takes the service with it
    // instead of leaving it listening.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the death signal was armed, that signal would never come, so the
    // child exits at once.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(no_input.get(), STDIN_FILENO);
    ::dup2(write_end.get(), STDOUT_FILENO);
    ::dup2(error_file.get(), STDERR_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // The parent's copy of the write end closes when the constructor returns, so reads see end of
  // file once the child exits.
  output_ = std::move(read_end);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::move(other.output_)),
      buffered_(std::move(other.buffered_)),
      exit_status_(other.exit_status_) {}

ChildProcess::~ChildProcess() {
  // A cached status means wait already reaped the child, and a moved-from object has pid -1, so
  // neither case is killed.
  if (pid_ > 0 && !exit_status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Lines already buffered are returned before reading more, so several lines from one read are
    // handed out across calls.
    if (const auto newline = buffered_.find('\n'); newline != std::string::npos) {
      auto line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd poll_fd{output_.get(), POLLIN, 0};
    // A poll that times out or fails loops back to recheck the deadline.
    if (::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const auto got = ::read(output_.get(), chunk, sizeof chunk);
    // End of file or a read error ends the call, even when a partial line is still buffered.
    if (got <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string ChildProcess::read_all(std::chrono::milliseconds timeout) {
  std::string all;
  while (auto line = read_line(timeout)) all += *line + "\n";
  // Each read_line call gets the full timeout again; the trailing bytes without a newline are
  // appended as they are.
  all += std::exchange(buffered_, {});
  return all;
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (exit_status_) return *exit_status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // WNOHANG with a 10 ms sleep lets the deadline be checked between polls.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      exit_status_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A death by signal maps to 128 plus the signal number, so SIGKILL, which is 9, gives 137.
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *exit_status_;
}

void ChildProcess::send_signal(int signal) const {
  ::kill(pid_, signal);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-accounts-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX suffix in place and creates the directory with owner-only
  // permissions.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored because a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace tolvex::testing
