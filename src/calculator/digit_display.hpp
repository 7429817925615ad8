#pragma once

#include <string_view>

namespace calcola {

class DoubleArray;
class EvaluationTail;
struct Runtime;

// Shows the decimals left in the digit array: the prefix "  e = 2.", the
// first group as its number text, then the groups 3 .. M-1 as seven digits
// each, every group followed by a blank; rows break only by the console's
// fit rule and deferred wrap. With the answer "123" it stops after every
// 350th group index and waits for a key. With an evaluation still in
// flight, each group is read once it is final.
void display_digits(Runtime& runtime, DoubleArray& digits, int group_count, std::string_view display_mode,
                    const EvaluationTail* evaluation = nullptr);

// Waits until a key is pressed, whatever the key. The end of a redirected
// standard input ends the program normally instead.
void wait_for_key(Runtime& runtime);

}  // namespace calcola
