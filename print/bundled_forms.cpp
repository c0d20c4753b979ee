#include "print/bundled_forms.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/data_dirs.h"
#include "platform/dos_file.h"
#include "platform/regular_file.h"

namespace {

std::vector<std::string> form_directories() {
  const char* v = std::getenv("QNB_FORMS_DIR");
  if (v && *v) return {v};
  return data_directories();
}

bool regular(const std::string& path) {
  std::FILE* f = open_regular_file(path.c_str());
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

std::vector<PickExtra> bundled_form_entries() {
  std::vector<PickExtra> found;
  for (const std::string& dir : form_directories()) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      const std::string upper = ascii_upcased(name);
      if (upper.size() < 5 || upper.compare(upper.size() - 4, 4, ".FRM") != 0 || !dos_is_83_name(upper)) continue;
      const std::string base = upper.substr(0, upper.size() - 4);
      bool seen = false;
      for (const PickExtra& x : found) seen = seen || x.name == base;
      const std::string path = dir + "/" + name;
      if (!seen && regular(path)) found.push_back({base, path});
    }
    closedir(d);
  }
  std::sort(found.begin(), found.end(), [](const PickExtra& a, const PickExtra& b) { return a.name < b.name; });
  return found;
}

std::string bundled_form_path(const std::string& name) {
  const std::string wanted = ascii_upcased(name);
  for (const PickExtra& x : bundled_form_entries())
    if (x.name == wanted) return x.path;
  return "";
}

bool is_bundled_form_path(const std::string& path) {
  for (const PickExtra& x : bundled_form_entries())
    if (x.path == path) return true;
  return false;
}
