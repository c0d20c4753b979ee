// A private CUPS scheduler with one PDF printer, for tests that print on a
// real print system: its own configuration, spool and socket in a temporary
// directory, so that nothing depends on (or disturbs) the machine's own CUPS.
// The PDF backend writes where the machine's cups-pdf.conf says (a fixed
// path in the backend); each job has a title of its own and its PDF is
// moved out of there as soon as it is found.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/run_qnb.h"

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

// Runs argv without a shell; stdin is /dev/null unless input_file is given.
inline CommandResult run_command(const std::vector<std::string>& argv, const std::string& input_file = "") {
  CommandResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input_file.empty() ? "/dev/null" : input_file.c_str(), O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return result;
}

inline bool command_exists(const std::string& name) {
  return run_command({"sh", "-c", "command -v " + name}).exit_code == 0;
}

// One word of `pdftotext -bbox` output, in points from the page's top left.
struct PdfWord {
  int page = 0;  // from 1
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

struct PdfText {
  int pages = 0;
  double page_width = 0, page_height = 0;
  std::vector<PdfWord> words;
};

inline std::optional<PdfText> read_pdf_text(const std::filesystem::path& pdf) {
  const CommandResult r = run_command({"pdftotext", "-bbox", pdf.string(), "-"});
  if (r.exit_code != 0) return std::nullopt;
  PdfText text;
  static const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word_re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::istringstream lines(r.output);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, page_re)) {
      ++text.pages;
      text.page_width = std::stod(m[1]);
      text.page_height = std::stod(m[2]);
    } else if (std::regex_search(line, m, word_re)) {
      text.words.push_back({text.pages, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
  }
  return text;
}

class CupsPdfPrinter {
 public:
  static constexpr const char* queue = "QNBPDF";

  CupsPdfPrinter() = default;
  CupsPdfPrinter(const CupsPdfPrinter&) = delete;
  CupsPdfPrinter& operator=(const CupsPdfPrinter&) = delete;
  ~CupsPdfPrinter() { stop(); }

  // Starts the scheduler and adds the printer. Returns why that cannot be
  // done here (the test then skips), or "" when the printer is ready.
  std::string start() {
    for (const char* tool : {"cupsd", "lp", "lpadmin", "lpstat", "pdftotext"})
      if (!command_exists(tool))
        return std::string("no ") + tool + " on this machine (tools/setup.sh test installs cups, "
               "printer-driver-cups-pdf and poppler-utils)";
    if (!std::filesystem::exists(k_backend)) return std::string("no PDF backend ") + k_backend;
    if (geteuid() != 0) return "the cups-pdf backend runs only under a scheduler started as root";
    if (!find_output_dir()) return "cannot tell from /etc/cups/cups-pdf.conf where PDFs are written";

    namespace fs = std::filesystem;
    const fs::path etc = dir_ / "etc", spool = dir_ / "spool", log = dir_ / "log";
    for (const fs::path& p : {etc, spool, spool / "tmp", dir_ / "cache", dir_ / "state", log})
      fs::create_directories(p);
    // The filters run as the scheduler's unprivileged user and must reach the spool.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path))
      fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(dir_.path, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);

    socket_ = (dir_ / "cups.sock").string();
    std::ofstream(etc / "cupsd.conf") << "Listen " << socket_ << "\n"
                                      << "LogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                         "  </Limit>\n</Policy>\n";
    std::ofstream(etc / "cups-files.conf") << "ServerRoot " << etc.string() << "\nRequestRoot " << spool.string()
                                           << "\nTempDir " << (spool / "tmp").string() << "\nCacheDir "
                                           << (dir_ / "cache").string() << "\nStateDir " << (dir_ / "state").string()
                                           << "\nErrorLog " << (log / "error_log").string() << "\nAccessLog "
                                           << (log / "access_log").string() << "\nPageLog "
                                           << (log / "page_log").string() << "\nPrintcap "
                                           << (dir_ / "printcap").string()
                                           << "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\n";

    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      // A test killed by its time limit must not leave the scheduler behind.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execlp("cupsd", "cupsd", "-f", "-c", (etc / "cupsd.conf").c_str(), "-s", (etc / "cups-files.conf").c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) return "cannot start cupsd";
    cupsd_ = pid;
    const char* old = std::getenv("CUPS_SERVER");
    if (old != nullptr) old_server_ = old;
    setenv("CUPS_SERVER", socket_.c_str(), 1);

    bool running = false;
    for (int i = 0; i < 200 && !running; ++i) {
      int status = 0;
      if (waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
        cupsd_ = -1;
        return "cupsd ended at once: " + error_log();
      }
      running = run_command({"lpstat", "-r"}).output.find("scheduler is running") != std::string::npos;
      if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!running) return "cupsd does not answer: " + error_log();
    const CommandResult add =
        run_command({"lpadmin", "-p", queue, "-E", "-v", "cups-pdf:/", "-P", k_ppd, "-o",
                     "pdftops-renderer-default=pdftocairo", "-o", "media-default=Letter"});
    if (add.exit_code != 0) return "lpadmin cannot add the PDF printer: " + add.output;
    return "";
  }

  // A job title no other job of this machine has, so that its PDF can be
  // told apart in the backend's shared output directory.
  std::string new_title() {
    static int count = 0;
    return "qnb" + std::to_string(getpid()) + "t" + std::to_string(++count) + "x";
  }

  // Prints a file with lp and the given options (e.g. "cpi=10").
  bool print_file(const std::filesystem::path& file, const std::string& title, const std::vector<std::string>& options,
                  std::string* why) {
    std::vector<std::string> argv{"lp", "-d", queue, "-t", title};
    for (const std::string& o : options) {
      argv.push_back("-o");
      argv.push_back(o);
    }
    argv.push_back(file.string());
    const CommandResult r = run_command(argv);
    if (r.exit_code != 0 && why) *why = r.output;
    return r.exit_code == 0;
  }

  // Waits until every job has left the queue and the PDF of the titled job
  // is there; moves it into the private directory and returns its path.
  std::optional<std::filesystem::path> wait_for_pdf(const std::string& title, std::string* why, int seconds = 90) {
    namespace fs = std::filesystem;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      const bool queue_empty = run_command({"lpstat", "-o", queue}).output.empty();
      if (queue_empty) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(output_dir_, ec)) {
          const std::string name = entry.path().filename().string();
          if (name.rfind(title, 0) == 0 && entry.path().extension() == ".pdf") {
            const fs::path moved = dir_ / (title + ".pdf");
            fs::copy_file(entry.path(), moved, fs::copy_options::overwrite_existing, ec);
            fs::remove(entry.path(), ec);
            return moved;
          }
        }
        const CommandResult state = run_command({"lpstat", "-p", queue});
        if (state.output.find("disabled") != std::string::npos) {
          if (why) *why = "the printer stopped: " + state.output + error_log();
          return std::nullopt;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (why) *why = "no PDF for job " + title + " in " + output_dir_.string() + ": " + error_log();
    return std::nullopt;
  }

  // The text of the titled job's PDF once wait_for_pdf has it.
  std::optional<PdfText> wait_for_pdf_text(const std::string& title, std::string* why) {
    const auto pdf = wait_for_pdf(title, why);
    if (!pdf) return std::nullopt;
    auto text = read_pdf_text(*pdf);
    if (!text && why) *why = "pdftotext cannot read " + pdf->string();
    return text;
  }

  const std::filesystem::path& dir() const { return dir_.path; }

  // The last lines of the scheduler's log, for failure messages.
  std::string error_log() const {
    const std::string text = read_text_file(dir_ / "log" / "error_log");
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
  }

 private:
  static constexpr const char* k_backend = "/usr/lib/cups/backend/cups-pdf";
  static constexpr const char* k_ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

  void stop() {
    if (cupsd_ > 0) {
      kill(cupsd_, SIGTERM);
      int status = 0;
      waitpid(cupsd_, &status, 0);
      cupsd_ = -1;
      if (old_server_.empty())
        unsetenv("CUPS_SERVER");
      else
        setenv("CUPS_SERVER", old_server_.c_str(), 1);
    }
  }

  // The backend's `Out` setting, with ${HOME} and ${USER} of the user who
  // submits the jobs (this process's user).
  bool find_output_dir() {
    std::string out = "${HOME}/PDF";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    std::string line;
    while (std::getline(conf, line)) {
      std::istringstream words(line);
      std::string key, value;
      if (words >> key >> value && key == "Out") out = value;
    }
    const passwd* user = getpwuid(geteuid());
    if (user == nullptr) return false;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"${HOME}", user->pw_dir},
                                      std::pair<std::string, std::string>{"${USER}", user->pw_name}}) {
      for (size_t at; (at = out.find(name)) != std::string::npos;) out.replace(at, name.size(), value);
    }
    output_dir_ = out;
    return true;
  }

  TempDir dir_;
  std::string socket_;
  std::string old_server_;
  std::filesystem::path output_dir_;
  pid_t cupsd_ = -1;
};
