/*
 * Finds an error number's text by scanning the message table in order; the first match wins.
 */
#include "console/error_messages.hpp"

#include "console/texts.hpp"

namespace calcola {

std::string_view error_text(int code) {
    for (const text::ErrorText& message : text::errors) {
        if (message.code == code) return message.text;
    }
    return text::unprintable_error;
}

}  // namespace calcola
