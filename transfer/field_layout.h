// The field layout screen and its dialogs: which address fields a transfer
// record holds, in which order, and (fixed family) how wide each one is;
// for a worksheet import, which column goes into which field.
#pragma once

#include "transfer/transfer_format.h"
#include "transfer/transfer_state.h"

enum class LayoutKind { export_records, import_records, worksheet_import };

void draw_field_layout_screen(LayoutKind kind, const char* title);

// The number of fields in the record (boxes filled for a worksheet), or 0
// when the user gave up. Sets layout's order and, for the fixed family, its
// sizes; for a worksheet its column map.
int field_layout_dialog(LayoutKind kind, TransferFamily family, bool quenby1, RecordLayout& layout);

// The layout the dialog would give for boxes typed and accepted as they
// are, the sizes (fixed family) as remembered: no screen.
bool layout_from_boxes(LayoutKind kind, TransferFamily family, bool quenby1, const LayoutScreen& boxes,
                       RecordLayout& layout, const char** error);

// Reading the boxes. Each returns false with the message of the refusal.
bool order_from_boxes(const LayoutScreen& boxes, RecordLayout& layout, const char** error);
bool columns_from_boxes(const LayoutScreen& boxes, RecordLayout& layout, const char** error);
bool sizes_from_boxes(const LayoutScreen& boxes, RecordLayout& layout, const char** error);
