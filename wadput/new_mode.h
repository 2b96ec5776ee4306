// New mode: a PWAD holding exactly the batch's entries, in batch order.
#pragma once

#include "common/console.h"
#include "wadput/batch_table.h"
#include "wadput/new_wad.h"

namespace wad::wadput {

void build_new(const BatchTable& table, NewWad& wad, Console& console);

}  // namespace wad::wadput
