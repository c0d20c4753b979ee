// Asking for file names: typed names of new files with the overwrite
// question, the picker for existing files, and erasing a file.
#pragma once

#include <functional>
#include <string>
#include <vector>

constexpr int k_pick_existing = 1;
constexpr int k_type_new = 0;

// Which existing files the picker offers: given the file's path (directory
// and name), true to offer it. nullptr offers every file that matches.
using FileFilter = bool (*)(const std::string& path);

// A typed new name that the caller refuses: called with the full path before
// the file is looked for; true refuses it (after saying why) and the name is
// edited again.
using RefuseName = std::function<bool(const std::string& path)>;

// A file from elsewhere that the picker offers after the directory's own
// (the forms bundled with the program): shown as its name with "*", and
// left out when the directory has a file of that name. Choosing it gives its
// path as the target.
struct PickExtra {
  std::string name;  // 1-8 characters, upper case
  std::string path;
};

int ask_file_name(const std::string& directory, std::string& target, const std::string& extension, int mode,
                  int row, const std::string& prompt, FileFilter filter = nullptr, const RefuseName& refuse = {},
                  const std::vector<PickExtra>* extras = nullptr);
int pick_file(const std::string& directory, const std::string& extension, std::string& target,
              const std::string& prompt, FileFilter filter = nullptr, const std::vector<PickExtra>* extras = nullptr);
void erase_file(const std::string& path);
