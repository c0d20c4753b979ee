// Sort List: the SORT A LIST screen, and the sort of the open list with the
// header's keys written after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/sort.h"

// The List Manager's S key.
void sort_list();

// What Sort List does once its keys are checked: the sort of the open list
// with its status and messages, the list closed after it.
SortResult sort_list_with_messages(const SortKeys keys);

// The eight one-character fields of the screen, key by key: code, direction.
using SortFields = char[2 * k_sort_keys];

// Upper-cases the codes and directions in place and turns them into keys
// (a blank direction is A). The message of the first fault, or nullptr.
const char* check_sort_fields(SortFields fields, SortKeys keys);

// Sorts the open list by keys, then writes the header's codes and
// directions; the list stays open. stop is asked after each run; started
// is told where the sort runs once its work area is had; both get context.
// run_bytes: the memory a run may take (SortJob::run_bytes).
SortResult sort_open_list(const SortKeys keys, bool (*stop)(void* context) = nullptr,
                          void (*started)(void* context, bool on_disk) = nullptr, void* context = nullptr,
                          size_t run_bytes = k_sort_run_bytes);
