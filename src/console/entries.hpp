#pragma once

#include <string>
#include <string_view>

#include "console/error_messages.hpp"

namespace calcola {

struct Runtime;

// The calculator's two questions: the prompt, "?" and a blank, an entry
// edited until Enter, and its conversion; an entry that does not convert is
// refused with "Redo from start" and asked for again, as often as it takes.
// `call_site` locates an end of redirected input met inside the entry.
double input_number(Runtime& runtime, std::string_view prompt, CodeLocation call_site);
std::string input_text(Runtime& runtime, std::string_view prompt, CodeLocation call_site);

}  // namespace calcola
