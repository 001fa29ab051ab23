#pragma once
// Character counts of UTF-8 text, for limits that users count in characters
// (a text field's character limit), not in bytes. The service counts the same
// way, so the counting lives in the protocol's common code.
#include "protocol/utf8.h"

namespace engine {

using protocol::IsValidUtf8;
using protocol::NextCodePoint;
using protocol::Utf16Length;
using protocol::Utf8Length;
using protocol::Utf8Truncate;

}  // namespace engine
