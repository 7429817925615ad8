#include "console/entry_conversion.hpp"
#include <cstdlib>
namespace calcola {
NumberEntry convert_number_entry(std::string_view entry) {
    std::string s(entry); char* end = nullptr; double v = std::strtod(s.c_str(), &end);
    while (*end == ' ') ++end;
    if (*end) return {EntryVerdict::redo, 0};
    return {EntryVerdict::accepted, v};
}
TextEntry convert_text_entry(std::string_view entry) {
    std::size_t b = entry.find_first_not_of(' '); if (b == std::string_view::npos) return {EntryVerdict::accepted, ""};
    std::size_t e = entry.find_last_not_of(' ');
    return {EntryVerdict::accepted, std::string(entry.substr(b, e - b + 1))};
}
}  // namespace calcola
