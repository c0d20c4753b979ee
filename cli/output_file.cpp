#include "cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"

namespace {
constexpr DosHandle k_standard_output = 1;
}

bool OutputFile::open(const Job& job, const std::string& name) {
  std::fflush(job.out);
  name_ = name;
  standard_ = name.empty() || name == "-";
  if (standard_) return true;
  if (file_.begin_host(name)) return true;
  job_error(job, k_exit_failed, "cannot create " + name + ": " + std::strerror(errno));
  return false;
}

DosHandle OutputFile::handle() const { return standard_ ? k_standard_output : file_.handle(); }

bool OutputFile::finish(const Job& job) {
  if (standard_) return true;
  if (file_.commit()) return true;
  job_error(job, k_exit_failed, "cannot write " + name_);
  return false;
}
