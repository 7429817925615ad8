#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace calcola {

// Storage from the C allocator. A lack of memory comes back as
// a null pointer, never as an exception: when memory has run out there may
// be none left to throw one with.
struct CStorageRelease {
    void operator()(void* block) const { std::free(block); }
};

template <typename T>
using CStorage = std::unique_ptr<T[], CStorageRelease>;

template <typename T>
CStorage<T> allocate_zeroed(std::size_t count) {
    return CStorage<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

// The same left as the allocator gives it, for buffers that are written
// before they are read: untouched, its pages cost the start nothing (a
// zero-filled buffer is written through, page fault by page fault).
template <typename T>
CStorage<T> allocate_unfilled(std::size_t count) {
    return count > static_cast<std::size_t>(-1) / sizeof(T)
               ? nullptr
               : CStorage<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

}  // namespace calcola
