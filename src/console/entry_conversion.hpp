#pragma once
// Provisional stand-in; replaced by the conversions branch.
#include <string>
#include <string_view>
namespace calcola {
enum class EntryVerdict { accepted, redo, overflow, type_mismatch };
struct NumberEntry { EntryVerdict verdict; double value; };
struct TextEntry { EntryVerdict verdict; std::string text; };
NumberEntry convert_number_entry(std::string_view entry);
TextEntry convert_text_entry(std::string_view entry);
}  // namespace calcola
