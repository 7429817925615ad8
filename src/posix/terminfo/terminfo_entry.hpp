#pragma once

namespace calcola {

// Whether the terminfo library can be had: in a build with it, loaded the
// first time an entry is read (and this asks), and kept; false in a build
// without it, or where it cannot be loaded.
bool terminfo_library_loads();

// The terminfo entry of a terminal, read for its string capabilities while
// this object lives; the terminfo state of the process is as it was found
// once it goes. Prints nothing. Without an entry (a null, empty, unknown or
// unreadable name, no database, a build without the terminfo library or a
// library that cannot be loaded) it has no capability.
class TerminfoEntry {
  public:
    explicit TerminfoEntry(const char* terminal_name);
    ~TerminfoEntry();
    TerminfoEntry(const TerminfoEntry&) = delete;
    TerminfoEntry& operator=(const TerminfoEntry&) = delete;

    bool found() const { return found_; }
    // The entry's string for the capability of that terminfo name (extended
    // names such as Ss included), or null where it has none.
    const char* string_capability(const char* name) const;

  private:
    bool found_ = false;
    void* previous_ = nullptr;  // the terminfo library's current terminal before
};

}  // namespace calcola
