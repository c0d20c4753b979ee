// The versions both programs report: this build's (QNB_VERSION, set once in
// the build files) and the version text of the program it re-creates.
#pragma once

#ifndef QNB_VERSION
#define QNB_VERSION "0"
#endif

constexpr const char* k_build_version = QNB_VERSION;
// As the title screen shows it (two blanks).
constexpr const char* k_program_version_text = "Version  2.3";
