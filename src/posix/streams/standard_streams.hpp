#pragma once

namespace calcola {

// A standard stream that the program was started without is opened on
// /dev/null: it then reads as ended and swallows what is written, and no
// descriptor opened later (the signal pipe, the terminal) can take its number
// and be read or written as that stream. Called before anything else opens a
// descriptor.
void open_missing_standard_streams();

}  // namespace calcola
