// scan_number from every position of any bytes, and the conversion of whole
// entries: a value or one of the two errors, never anything else; blanks and
// the case of letters never change what a decimal entry means. The same
// bytes are also read as a decimal entry over the characters a number is
// made of, held against a reader written from the rules alone: the value
// within one unit in the last place of the correctly rounded one (the
// conversion rounds twice), an overflow exactly where that value passes the
// largest double, the suffixes % and & refused exactly where the rules say;
// and the point moved against the exponent reads the very same double.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/entry_conversion.hpp"
#include "console/scan_number.hpp"
#include "decimal_checks.hpp"
#include "invariant.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

void check_scan(std::string_view entry, std::size_t position) {
    const NumberScan scan = scan_number(entry, position);
    require(scan.end >= position && scan.end <= entry.size(), "the scan ends inside the entry, after its start");
    require(std::isfinite(scan.value), "a scanned number is finite");
    require(scan.verdict != EntryVerdict::redo, "a scan is accepted or refused after an error, never redone");
    if (scan.verdict != EntryVerdict::accepted) require(scan.value == 0, "a failed scan gives 0");
    require(!std::signbit(scan.value) || scan.value != 0, "a zero carries no sign");
    if (scan.verdict == EntryVerdict::accepted && scan.end > position) {
        const char suffix = entry[scan.end - 1];
        if (suffix == '%') require(scan.value >= -32768 && scan.value <= 32767, "% holds 16 bits");
        if (suffix == '%' || suffix == '&') require(scan.value == std::floor(scan.value), "% and & hold whole numbers");
    }
}

bool same_conversion(const NumberEntry& a, const NumberEntry& b) {
    return a.verdict == b.verdict && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

bool is_decimal_form(std::string_view entry) {
    const std::size_t first = entry.find_first_not_of(' ');
    return first == std::string_view::npos || entry[first] != '&';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    for (std::size_t position = 0; position <= entry.size(); ++position) check_scan(entry, position);

    const NumberEntry converted = convert_number_entry(entry);
    require(converted.verdict == EntryVerdict::accepted || converted.value == 0, "a refused entry gives 0");
    require(std::isfinite(converted.value), "an accepted number is finite");

    require(same_conversion(convert_number_entry("  " + std::string(entry)), converted),
            "blanks before an entry change nothing");
    require(same_conversion(convert_number_entry(std::string(entry) + "  "), converted),
            "blanks after an entry change nothing");
    std::string upper(entry);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    require(same_conversion(convert_number_entry(upper), converted), "letters count in either case");

    const std::string decimal = calcola::fuzz::decimal_entry_from(entry);
    calcola::fuzz::check_decimal_entry(decimal, size > 0 ? data[0] : 0);

    // Blanks may stand anywhere inside a decimal number, so one more blank
    // anywhere in a decimal entry changes nothing.
    if (is_decimal_form(entry) && entry.size() <= 64) {
        for (std::size_t at = 0; at <= entry.size(); ++at) {
            std::string spaced(entry);
            spaced.insert(at, 1, ' ');
            require(same_conversion(convert_number_entry(spaced), converted),
                    "a blank inside a decimal entry changes nothing");
        }
    }
    return 0;
}
