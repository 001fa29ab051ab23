#pragma once
// Whole-file writes that a reader or a crash sees either not at all or
// complete; the writer is shared with the service (protocol/atomic_file.h).
#include "protocol/atomic_file.h"

namespace engine {

using protocol::FileAccess;
using protocol::WriteFileAtomically;

}  // namespace engine
