// Opening a list with its checks, and the update offered for an automatic
// list built before the database last changed.
#include "db/db_state.h"
#include "lists/automatic_list.h"
#include "lists/list_check.h"
#include "lists/list_file.h"
#include "lists/list_state.h"
#include "shell/file_names.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* k_not_compatible = "LIST is not compatible with QNB Plus";

// Why the open list's header may not be used; empty when it may.
std::string refusal(ListRequirement required) {
  const ListHeader& h = open_list_file.header;
  if (h.mark != k_compat_mark || !is_known_kind(h.kind)) return k_not_compatible;
  if (list_owner(h) != db_name) return format_text("LIST belongs to QNB Database %s", list_owner(h).c_str());
  if (required == ListRequirement::automatic && !is_automatic(h)) return "Select an AUTOMATIC LIST";
  if (required == ListRequirement::manual && is_automatic(h)) return "Select a MANUAL LIST";
  return "";
}

bool out_of_date() {
  return is_automatic(open_list_file.header) && open_list_file.header.change_stamp != control_record.change_counter &&
         settings.list_auto_update;
}

}  // namespace

bool open_list(const std::string& prompt, ListRequirement required, bool offer_update, const std::string& given_name,
               ListAccess access) {
  close_list();
  std::string name = given_name;
  bool offer = offer_update;
  for (;;) {
    if (name.empty() && !ask_file_name(db_dir, name, ".LST", k_pick_existing, 0, prompt, list_belongs_to_database))
      return false;
    open_list_file.file_name = name;
    open_list_file.handle = dos_open(name, DosMode::read_write);
    open_list_file.read_only = false;
    if (open_list_file.handle == k_no_handle && access == ListAccess::read && dos_error() == k_dos_access_denied &&
        !dos_error_not_a_file()) {
      open_list_file.handle = dos_open(name, DosMode::read);
      open_list_file.read_only = open_list_file.handle != k_no_handle;
    }
    if (open_list_file.handle == k_no_handle) {
      show_error("Cannot open LIST");
      name.clear();
      continue;
    }
    // A file shorter than a header is no list of ours.
    const std::string refused = read_list_header() ? refusal(required) : k_not_compatible;
    if (!refused.empty()) {
      close_list();
      show_error(refused);
      name.clear();
      continue;
    }
    // Neither an update nor the stamp can be written to a list that takes
    // no writes; the question would promise what cannot happen.
    if (offer && out_of_date() && list_write_refusal() == nullptr) {
      if (ask_yes_no("LIST may need to be updated", "Do you want this LIST to be updated (Y/n)?", "YN") == 'Y') {
        // Once updated (or refused by its own criteria) the list opens as it
        // then stands, without the question again.
        update_list_silently();
        offer = false;
        continue;
      }
      open_list_file.header.change_stamp = control_record.change_counter;
      if (!write_list_header()) report_disk_full();
    }
    read_list_count();
    read_list_block(0);
    current_list_name = bare_list_name(name);
    return true;
  }
}
