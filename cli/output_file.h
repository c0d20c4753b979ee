// A file a job writes, named on the command line: "-" (or none) is
// standard output; any other name is a host path as typed, written beside
// the old file and put in its place only when the job has finished.
#pragma once

#include <string>

#include "cli/job.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"

class OutputFile {
 public:
  // False after the message (exit 1).
  bool open(const Job& job, const std::string& name);
  DosHandle handle() const;
  bool to_standard_output() const { return standard_; }
  // Puts the file in place; false after the message.
  bool finish(const Job& job);
  const std::string& name() const { return name_; }

 private:
  bool standard_ = true;
  std::string name_;
  ReplaceFile file_;
};
