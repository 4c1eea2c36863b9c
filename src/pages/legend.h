// The end of every note table: the legend of its icons when asked for, a rule and the
// product line.
#pragma once

#include "common/id_list.h"

namespace quince {

void WriteFooter(const IdList& columns, bool iconsOn);
void WriteLegend(const IdList& columns);

}  // namespace quince
