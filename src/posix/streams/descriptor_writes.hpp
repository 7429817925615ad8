#pragma once

#include <cstddef>

namespace calcola {

// Writes all `length` bytes to `fd`, resuming after interruptions and
// waiting while a descriptor left non-blocking is full, however slow its
// reader is. False when the descriptor fails (closed, a broken pipe, a full
// disk): the rest is not sent. Async-signal-safe: write() and poll() only.
bool write_all(int fd, const char* bytes, std::size_t length);

}  // namespace calcola
