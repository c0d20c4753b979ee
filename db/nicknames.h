// Common English nicknames and the given name each stands for.
#pragma once
#include <span>
#include <string_view>

struct Nickname {
  std::string_view nickname;  // upper case, as compare_name gives it
  std::string_view given;
};

std::span<const Nickname> nickname_table();
