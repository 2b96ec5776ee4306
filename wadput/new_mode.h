// New mode: a PWAD holding exactly the batch's entries, in batch order.
#pragma once

#include "batch_table.h"
#include "console.h"
#include "new_wad.h"

void build_new(const BatchTable& table, NewWad& wad, Console& console);
