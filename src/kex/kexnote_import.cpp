// kexnote import (being written).
#include "kex/kexnote_commands.h"
namespace quince {
int RunImportCommand(int, char**) { return kExitUsage; }
}  // namespace quince
