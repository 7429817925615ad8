/*
 * Checks how raw terminal input turns into key events, dropped bytes, refused characters or a
 * request to wait. A decoder is built from a terminal's key sequences, an erase byte and a flag
 * for UTF-8 input, and it answers for the front of the bytes it is given, with the count the
 * caller must remove before asking again. Where it answers partial, the caller either brings more
 * bytes or calls again with the flag that says the timer has run out. Tables of input and expected
 * answers go through small helpers that play that caller, at first with all bytes present and
 * later with reads of many sizes. A caller that must not keep a long sequence also passes a state
 * object from call to call.
 */
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "posix/terminfo/terminfo_keys.hpp"
#include "terminal/key_sequences.hpp"

namespace calcola {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of KeyEvent and outside the unnamed one.
static void PrintTo(const KeyEvent& event, std::ostream* out) {
    // The enumerator's value is the index, so the names must stand in the order of the enum, and a
    // new kind needs a name here or the lookup reads past the end.
    static const char* const kinds[] = {"character", "extended", "ctrl_break"};
    *out << kinds[static_cast<int>(event.kind)] << ' ' << int(event.code);
}

static void PrintTo(const Decoded& decoded, std::ostream* out) {
    // Indexed by the outcome's value in the same way, so the order here is tied to the enum.
    static const char* const outcomes[] = {"key", "dropped", "refused", "partial"};
    *out << outcomes[static_cast<int>(decoded.outcome)] << " (";
    // Called directly with the same stream, so a failed comparison shows the key, the outcome and
    // the length in one line.
    PrintTo(decoded.key, out);
    *out << ") length " << decoded.length;
}

namespace {

// The erase byte that most tests give the decoder; with it, an incoming 127 is Backspace,
// character 8.
constexpr std::uint8_t delete_byte = 127;

// These two take int so that the tables can hold plain numbers and character literals without a
// cast in each row; a value above 255 would be cut to its low eight bits.
KeyEvent ext(int code) { return KeyEvent::extended(static_cast<std::uint8_t>(code)); }
KeyEvent chr(int byte) { return KeyEvent::character(static_cast<std::uint8_t>(byte)); }

Decoded key(KeyEvent event, std::size_t length) { return {DecodeOutcome::key, event, length}; }
Decoded dropped(std::size_t length) { return {DecodeOutcome::dropped, {}, length}; }
Decoded refused(std::size_t length) { return {DecodeOutcome::refused, {}, length}; }
// Waiting consumes nothing, so the expected length is 0, and the caller still holds the same bytes
// when it asks again.
Decoded partial() { return {DecodeOutcome::partial, {}, 0}; }

// The span points into the caller's text and copies nothing, so the text must outlive the call. A
// plain literal becomes a string_view that ends at its first NUL, which is why the row for the
// byte 0 spells out its length.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decodes bytes that have all arrived: where the decoder asks to wait, the
// caller's timer runs out, as no more bytes come.
std::vector<Decoded> decode_all(const KeyDecoder& decoder, std::string_view text) {
    std::vector<Decoded> results;
    while (!text.empty()) {
        // The first question is always asked with the timer still running, and only a partial
        // answer leads to the second. For two Escs, that gives character 27 with length 1 twice,
        // one for each round of the loop.
        Decoded decoded = decoder.decode(bytes_of(text), false);
        if (decoded.outcome == DecodeOutcome::partial) decoded = decoder.decode(bytes_of(text), true);
        results.push_back(decoded);
        // A length of 0 would repeat the loop forever, and one beyond the text would break the
        // precondition of remove_prefix. The bad answer is already in the results by then, so the
        // comparison in the test shows it.
        if (decoded.length == 0 || decoded.length > text.size()) break;
        text.remove_prefix(decoded.length);
    }
    return results;
}

KeyDecoder decoder_for(const char* terminal_name) {
    // The last argument selects UTF-8 input; tests of Latin-1 input build their decoder directly
    // with false.
    return KeyDecoder(terminfo_key_sequences(terminal_name), delete_byte, true);
}

// The view does not own its bytes, so rows must be made from literals or from other storage that
// outlives them.
struct KeyRow {
    std::string_view bytes;
    KeyEvent key;
};

// A complete key sequence gives its key at once, without waiting for the timer.
void expect_keys(const KeyDecoder& decoder, std::span<const KeyRow> rows) {
    for (const KeyRow& row : rows) {
        // The expected length is the whole row, so a decoder that recognised a shorter beginning
        // and left the rest to be typed would fail even with the right key.
        EXPECT_EQ(decoder.decode(bytes_of(row.bytes), false), key(row.key, row.bytes.size()))
            << testing::PrintToString(std::string(row.bytes));
    }
}

// What xterm sends, in the normal and the application cursor mode; tmux
// sends the same forms.
// clang-format off
const std::vector<KeyRow> xterm_rows = {
    {"\033OP", ext(59)},      {"\033OQ", ext(60)},      {"\033OR", ext(61)},
    {"\033OS", ext(62)},      {"\033[15~", ext(63)},    {"\033[17~", ext(64)},
    {"\033[18~", ext(65)},    {"\033[19~", ext(66)},    {"\033[20~", ext(67)},
    {"\033[21~", ext(68)},    {"\033[23~", ext(133)},   {"\033[24~", ext(134)},
    {"\033[1;2P", ext(84)},   {"\033[1;2Q", ext(85)},   {"\033[1;2R", ext(86)},
    {"\033[1;2S", ext(87)},   {"\033[15;2~", ext(88)},  {"\033[17;2~", ext(89)},
    {"\033[18;2~", ext(90)},  {"\033[19;2~", ext(91)},  {"\033[20;2~", ext(92)},
    {"\033[21;2~", ext(93)},  {"\033[23;2~", ext(135)}, {"\033[24;2~", ext(136)},
    {"\033[1;5P", ext(94)},   {"\033[1;5Q", ext(95)},   {"\033[1;5R", ext(96)},
    {"\033[1;5S", ext(97)},   {"\033[15;5~", ext(98)},  {"\033[17;5~", ext(99)},
    {"\033[18;5~", ext(100)}, {"\033[19;5~", ext(101)}, {"\033[20;5~", ext(102)},
    {"\033[21;5~", ext(103)}, {"\033[23;5~", ext(137)}, {"\033[24;5~", ext(138)},
    {"\033[1;3P", ext(104)},  {"\033[1;3Q", ext(105)},  {"\033[1;3R", ext(106)},
    {"\033[1;3S", ext(107)},  {"\033[15;3~", ext(108)}, {"\033[17;3~", ext(109)},
    {"\033[18;3~", ext(110)}, {"\033[19;3~", ext(111)}, {"\033[20;3~", ext(112)},
    {"\033[21;3~", ext(113)}, {"\033[23;3~", ext(139)}, {"\033[24;3~", ext(140)},
    {"\033[H", ext(71)},      {"\033OH", ext(71)},      {"\033[A", ext(72)},
    {"\033OA", ext(72)},      {"\033[5~", ext(73)},     {"\033[D", ext(75)},
    {"\033OD", ext(75)},      {"\033[C", ext(77)},      {"\033OC", ext(77)},
    {"\033[F", ext(79)},      {"\033OF", ext(79)},      {"\033[B", ext(80)},
    {"\033OB", ext(80)},      {"\033[6~", ext(81)},     {"\033[2~", ext(82)},
    {"\033[3~", ext(83)},     {"\033[Z", ext(15)},      {"\033[1;5D", ext(115)},
    {"\033[1;5C", ext(116)},  {"\033[1;5F", ext(117)},  {"\033[6;5~", ext(118)},
    {"\033[1;5H", ext(119)},  {"\033[5;5~", ext(132)},
    {"\033OM", chr(13)},      {"\033Op", chr('0')},     {"\033Oy", chr('9')},
    {"\033Ok", chr('+')},     {"\033Om", chr('-')},     {"\033On", chr('.')},
    {std::string_view("\0", 1), ext(3)}, {"\r", chr(13)}, {"\x7f", chr(8)}, {"\t", chr(9)},
};
// clang-format on

TEST(KeyDecoderTerminals, Xterm256colorSendsEveryKeyOfItsKeyboard) {
    expect_keys(decoder_for("xterm-256color"), xterm_rows);
}

TEST(KeyDecoderTerminals, Tmux256colorSendsXtermFormsAndItsOwnHomeAndEnd) {
    const KeyDecoder decoder = decoder_for("tmux-256color");
    expect_keys(decoder, xterm_rows);
    // These are added to the xterm forms and do not replace them: code 71 must come from both
    // "\033[H" and "\033[1~" with the same decoder.
    const KeyRow own_rows[] = {{"\033[1~", ext(71)}, {"\033[4~", ext(79)}};
    expect_keys(decoder, own_rows);
}

// The numbers in these sequences have gaps, so the codes cannot be computed from them: 26 gives 87
// and 28 gives 88, while 29 gives 89 and 31 gives 90. "\033[[A" also needs care, as its second
// bracket must not be taken for the end of a sequence.
TEST(KeyDecoderTerminals, LinuxConsoleSendsItsFunctionKeysAndEscTabForShiftTab) {
    // clang-format off
    const KeyRow rows[] = {
        {"\033[[A", ext(59)},   {"\033[[B", ext(60)},   {"\033[[C", ext(61)},
        {"\033[[D", ext(62)},   {"\033[[E", ext(63)},   {"\033[17~", ext(64)},
        {"\033[21~", ext(68)},  {"\033[23~", ext(133)}, {"\033[24~", ext(134)},
        {"\033[25~", ext(86)},  {"\033[26~", ext(87)},  {"\033[28~", ext(88)},
        {"\033[29~", ext(89)},  {"\033[31~", ext(90)},  {"\033[32~", ext(91)},
        {"\033[33~", ext(92)},  {"\033[34~", ext(93)},
        {"\033[1~", ext(71)},   {"\033[A", ext(72)},    {"\033[5~", ext(73)},
        {"\033[D", ext(75)},    {"\033[C", ext(77)},    {"\033[4~", ext(79)},
        {"\033[B", ext(80)},    {"\033[6~", ext(81)},   {"\033[2~", ext(82)},
        {"\033[3~", ext(83)},   {"\033\t", ext(15)},
    };
    // clang-format on
    expect_keys(decoder_for("linux"), rows);
}

// The last byte carries the modifier here: "\033[15~" is code 63 and "\033[15^" is 98, while
// "\033[23$" gives 135. An additional Esc in front stands for Alt, so "\033[11~" is 59 and
// "\033\033[11~" is 104.
TEST(KeyDecoderTerminals, RxvtSendsCaretForCtrlDollarForShiftAndEscBeforeAlt) {
    // clang-format off
    const KeyRow rows[] = {
        {"\033[11~", ext(59)},  {"\033[14~", ext(62)},  {"\033[15~", ext(63)},
        {"\033[25~", ext(86)},  {"\033[34~", ext(93)},  {"\033[23$", ext(135)},
        {"\033[24$", ext(136)}, {"\033[11^", ext(94)},  {"\033[15^", ext(98)},
        {"\033[21^", ext(103)}, {"\033[23^", ext(137)}, {"\033[24^", ext(138)},
        {"\033\033[11~", ext(104)}, {"\033\033[21~", ext(113)}, {"\033\033[24~", ext(140)},
        {"\033[7~", ext(71)},   {"\033[8~", ext(79)},   {"\033Od", ext(115)},
        {"\033Oc", ext(116)},   {"\033[8^", ext(117)},  {"\033[6^", ext(118)},
        {"\033[7^", ext(119)},  {"\033[5^", ext(132)},  {"\033[Z", ext(15)},
    };
    // clang-format on
    expect_keys(decoder_for("rxvt-unicode"), rows);
}

// Upper and lower case give the same code, as with q and Q, both 16. Esc before a whole function
// key sequence is Alt as well: "\033\033OP" gives 104, the code that xterm's "\033[1;3P" gives. In
// the literals an octal escape takes at most three digits, so "\0331" is Esc followed by the
// character 1.
TEST(KeyDecoderAlt, EscBeforeALetterOrDigitIsAltWithThatKey) {
    // clang-format off
    const KeyRow rows[] = {
        {"\033q", ext(16)}, {"\033p", ext(25)}, {"\033a", ext(30)}, {"\033l", ext(38)},
        {"\033z", ext(44)}, {"\033m", ext(50)}, {"\033x", ext(45)}, {"\033Q", ext(16)},
        {"\033M", ext(50)}, {"\0331", ext(120)}, {"\0339", ext(128)}, {"\0330", ext(129)},
        {"\033=", ext(131)}, {"\033\033OP", ext(104)},
    };
    // clang-format on
    expect_keys(decoder_for("xterm-256color"), rows);
}

// Esc O may open a sequence, so Alt+Shift+O waits for the timer; Alt with a
// key in the intermediate range, such as "-", is a key at once, and the key
// typed after it is a key of its own.
TEST(KeyDecoderAlt, AltShiftOWaitsForTheTimerAltMinusDoesNot) {
    const KeyDecoder decoder = decoder_for("xterm-256color");
    EXPECT_EQ(decoder.decode(bytes_of("\033-"), false), key(ext(130), 2));
    // A length of 2 leaves the "a" in the caller's hands, to be decoded as a typed character on
    // the next call.
    EXPECT_EQ(decoder.decode(bytes_of("\033-a"), false), key(ext(130), 2));
    // Alt+Space has no event, so its two bytes are dropped, but the "a" after it must not be
    // swallowed as the end of a sequence.
    EXPECT_EQ(decoder.decode(bytes_of("\033 a"), false), dropped(2));
    EXPECT_EQ(decoder.decode(bytes_of("\033O"), false), partial());
    EXPECT_EQ(decoder.decode(bytes_of("\033O"), true), key(ext(24), 2));
}

TEST(KeyDecoderEscape, LoneEscWaitsForTheTimerThenIsTheCharacter27) {
    const KeyDecoder decoder = decoder_for("xterm-256color");
    EXPECT_EQ(decoder.decode(bytes_of("\033"), false), partial());
    EXPECT_EQ(decoder.decode(bytes_of("\033"), true), key(chr(27), 1));
    // The second Esc could open a sequence that the first turns into an Alt key, as in
    // "\033\033OP", so even two bytes have to wait.
    EXPECT_EQ(decoder.decode(bytes_of("\033\033"), false), partial());
    EXPECT_EQ(decode_all(decoder, "\033\033"), (std::vector{key(chr(27), 1), key(chr(27), 1)}));
    // The first Esc is given up alone, with length 1, so that the second can still combine with
    // the x into Alt+X, code 45.
    EXPECT_EQ(decode_all(decoder, "\033\033x"), (std::vector{key(chr(27), 1), key(ext(45), 2)}));
    // With no bytes there is nothing to consume, so the answer is partial even after the timer; a
    // caller must not take that as a reason to keep asking.
    EXPECT_EQ(decoder.decode(bytes_of(""), true), partial());
}

// Every proper beginning of every sequence that a decoder knows: it waits
// while the timer runs, and once the timer has run out it is consumed whole
// and is never a character (a lone Esc is the Esc key, Esc O is Alt+O).
TEST(KeyDecoderEscape, CutSequencesWaitThenAreDroppedWholeNeverCharacters) {
    for (const char* terminal : {"xterm-256color", "tmux-256color", "linux", "rxvt-unicode"}) {
        const KeyDecoder decoder = decoder_for(terminal);
        // The terminal's own sequences are added to the built-in ones because the decoder knows
        // both, and a beginning of either kind has to wait.
        std::vector<KeySequence> sequences = builtin_key_sequences();
        for (KeySequence& sequence : terminfo_key_sequences(terminal)) sequences.push_back(sequence);
        for (const KeySequence& sequence : sequences) {
            // The length stops one short of the whole sequence. "\033[[A" yields the cuts Esc,
            // "\033[" and "\033[[", and a sequence of one byte yields none.
            for (std::size_t length = 1; length < sequence.bytes.size(); ++length) {
                const std::string cut = sequence.bytes.substr(0, length);
                SCOPED_TRACE(testing::Message() << terminal << ' ' << testing::PrintToString(cut));
                // This also requires that no cut is already settled as a key, since a longer
                // sequence that begins with it could then never be recognised while the timer
                // runs.
                EXPECT_EQ(decoder.decode(bytes_of(cut), false), partial());
                const Decoded at_timeout = decoder.decode(bytes_of(cut), true);
                if (cut == "\033") {
                    EXPECT_EQ(at_timeout, key(chr(27), 1));
                } else if (cut == "\033O") {
                    EXPECT_EQ(at_timeout, key(ext(24), 2));
                } else {
                    EXPECT_EQ(at_timeout, dropped(length));
                }
            }
        }
    }
}

// Expected answers are listed in order with their lengths, which for a fully consumed row add up
// to the number of its bytes.
struct StreamRow {
    std::string_view bytes;
    std::vector<Decoded> results;
};

// Since decode_all lets the timer run out at each partial answer, a row cannot show whether the
// decoder waited first. Tests where that matters add a call of their own with the flag false.
void expect_streams(const KeyDecoder& decoder, std::span<const StreamRow> rows) {
    for (const StreamRow& row : rows) {
        EXPECT_EQ(decode_all(decoder, row.bytes), row.results) << testing::PrintToString(std::string(row.bytes));
    }
}

// The byte that breaks a sequence is never part of what is dropped. In "\033[1;5\r" the first five
// bytes go and Enter is decoded afresh; in "\033[1\033OP" the second Esc starts a new sequence, so
// F1 still arrives with length 3.
TEST(KeyDecoderEscape, ACutSequenceEndsWhereAByteCannotContinueIt) {
    // clang-format off
    const StreamRow rows[] = {
        {"\033[1;5\r", {dropped(5), key(chr(13), 1)}},
        {"\033[1\033OP", {dropped(3), key(ext(59), 3)}},
        {"\033O\r", {dropped(2), key(chr(13), 1)}},
        {"\033[\x7f", {dropped(2), key(chr(8), 1)}},
        {"\033[[\033[A", {dropped(3), key(ext(72), 3)}},
    };
    // clang-format on
    expect_streams(decoder_for("linux"), rows);
}

// A dropped sequence must take its last byte with it and nothing beyond. The markers around a
// bracketed paste go as six bytes each while "hi" between them is typed. After a single number "$"
// is itself the last byte, as in "\033[57$", but in "\033[1;2$y" it is not, and the y is dropped
// too.
TEST(KeyDecoderEscape, UnknownSequencesAreDroppedWholeAndTheTextAfterThemKept) {
    // clang-format off
    const StreamRow rows[] = {
        {"\033[99~", {dropped(5)}},
        {"\033[?1;2c", {dropped(7)}},
        {"\033[<0;10;5M", {dropped(10)}},
        {"\033[200~hi\033[201~", {dropped(6), key(chr('h'), 1), key(chr('i'), 1), dropped(6)}},
        {"\033[I", {dropped(3)}},
        {"\033Oz", {dropped(3)}},
        {"\033O5Z", {dropped(4)}},
        {"\033[57$", {dropped(5)}},
        {"\033[1;2$y", {dropped(7)}},
        {"\033 F", {dropped(2), key(chr('F'), 1)}},
        {"\033-=", {key(ext(130), 2), key(chr('='), 1)}},
        {"\033(B1", {dropped(2), key(chr('B'), 1), key(chr('1'), 1)}},
        {"\033[99~x", {dropped(5), key(chr('x'), 1)}},
    };
    // clang-format on
    expect_streams(decoder_for("xterm-256color"), rows);
}

// ---- Bytes as they arrive ---------------------------------------------------

enum class Caller { keeps_every_byte, bounded };

// The largest pending count is taken before each decode, so it includes the bytes of the latest
// read.
struct Arrival {
    std::vector<Decoded> keys;  // keys and refusals; where bytes are dropped depends on the reads
    std::size_t most_pending = 0;
};

// Decodes as a terminal host does: the bytes come in reads of `read_size`
// (0: all at once); a partial answer waits for the next read, or for the
// timer after the last one. The bounded caller carries the decoder's state.
Arrival decode_arriving(const KeyDecoder& decoder, std::string_view text, std::size_t read_size, Caller caller) {
    Arrival arrival;
    std::string pending;
    KeyDecoderState state;
    // Moves the next chunk from the text to the pending bytes and returns false once the text is
    // used up, which the loop below takes as silence on the line.
    const auto read = [&] {
        if (text.empty()) return false;
        const std::size_t count = read_size == 0 ? text.size() : std::min(read_size, text.size());
        pending += text.substr(0, count);
        text.remove_prefix(count);
        return true;
    };
    // Only the bounded caller passes the state. The other one gets no memory between calls, so it
    // has to hand over an unfinished sequence from its first byte each time.
    const auto decode = [&](bool expired) {
        return caller == Caller::bounded ? decoder.decode(bytes_of(pending), expired, state)
                                         : decoder.decode(bytes_of(pending), expired);
    };
    read();
    // The order of the conditions matters: a new read is made here only when nothing is pending
    // and no sequence is being dropped. An open drop keeps the loop going with no bytes pending,
    // so that the timer gets its chance to end it.
    while (!pending.empty() || state.dropping_sequence() || read()) {
        arrival.most_pending = std::max(arrival.most_pending, pending.size());
        Decoded decoded = decode(false);
        if (decoded.outcome == DecodeOutcome::partial) {
            // More input comes before the timer. "\033OP" in reads of one byte is asked as Esc,
            // then Esc O, then the whole, and the timer never runs out.
            if (read()) continue;
            decoded = decode(true);
            // After the timer, partial is acceptable only as the answer to no bytes at all, and by
            // then the state must have ended its drop; otherwise input would be stuck.
            if (decoded.outcome == DecodeOutcome::partial) {
                EXPECT_TRUE(pending.empty() && !state.dropping_sequence()) << "unsettled at the timer";
                break;
            }
        }
        EXPECT_TRUE(decoded.length >= 1 && decoded.length <= pending.size()) << "consumed " << decoded.length;
        // Drops are left out because their number depends on the reads: a long sequence may go in
        // one piece or in several, while the keys must stay the same.
        if (decoded.outcome == DecodeOutcome::key || decoded.outcome == DecodeOutcome::refused) {
            arrival.keys.push_back(decoded);
        }
        pending.erase(0, std::min(decoded.length, pending.size()));
    }
    return arrival;
}

// Owns its bytes, unlike the rows above, because these inputs are put together at run time from
// temporary strings.
struct ArrivalRow {
    std::string bytes;
    std::vector<Decoded> keys;
};

// Sequences around the length past which a bounded caller stops keeping
// them, whole or cut, plain, after Esc (Alt) and after the 8-bit CSI.
std::vector<ArrivalRow> long_sequence_rows() {
    std::vector<ArrivalRow> rows;
    // With Esc and "[" in front, 62 digits make 64 bytes, and with the one-byte introducer 63 do,
    // so the counts from 59 to 66 step across that size with each ending; 200 lies far beyond it.
    for (const std::size_t digits : {59, 60, 61, 62, 63, 64, 65, 66, 200}) {
        const std::string parameters(digits, '6');
        // One number followed by "$" is complete, so the x after it is typed. A bounded caller has
        // long lost the digits when "$" arrives, and must still end the sequence at the same byte.
        rows.push_back({"\033[" + parameters + "$x", {key(chr('x'), 1)}});
        rows.push_back({"\033[" + parameters + "~\033OP", {key(ext(59), 3)}});
        // Here the sequence has a further Esc in front, which moves each limit by one byte; the y
        // is again a typed character.
        rows.push_back({"\033\033[" + parameters + "23$y", {key(chr('y'), 1)}});
        // With two numbers and a space before it, q is the last byte and belongs to the drop, so
        // only Enter remains.
        rows.push_back({"\033[" + parameters + ";" + parameters + " q\r", {key(chr(13), 1)}});
        // Enter cannot continue the sequence, so it ends the drop and is kept as a key. The next
        // row does the same with an Esc that opens the sequence for Up.
        rows.push_back({"\033[" + parameters + "\r", {key(chr(13), 1)}});
        rows.push_back({"\033[" + parameters + "\033[A", {key(ext(72), 3)}});
        // Nothing follows, so only the timer can end this one, and no digit may come out as a
        // character.
        rows.push_back({"\033[" + parameters, {}});
        // Alt+minus, then the digits typed after it.
        std::vector<Decoded> alt_minus_then_digits{key(ext(130), 2)};
        // Esc and "-" are already a whole key, so no drop may start: with 59 digits the result is
        // Alt+minus and then 59 typed sixes, however long the run is.
        alt_minus_then_digits.insert(alt_minus_then_digits.end(), digits, key(chr('6'), 1));
        rows.push_back({"\033-" + parameters, alt_minus_then_digits});
    }
    return rows;
}

// Runs each row with both kinds of caller and each read size and expects one list of keys. Sizes
// 63, 64 and 65 put the edge of a read close to the length at which the bounded caller gives up
// its bytes; size 0 delivers everything at once.
void expect_same_keys_however_read(const KeyDecoder& decoder, const std::vector<ArrivalRow>& rows) {
    for (const ArrivalRow& row : rows) {
        for (const Caller caller : {Caller::keeps_every_byte, Caller::bounded}) {
            for (const std::size_t read_size : {0, 1, 2, 3, 7, 16, 63, 64, 65}) {
                EXPECT_EQ(decode_arriving(decoder, row.bytes, read_size, caller).keys, row.keys)
                    << testing::PrintToString(row.bytes) << " in reads of " << read_size
                    << (caller == Caller::bounded ? ", bounded" : ", keeping every byte");
            }
        }
    }
}

TEST(KeyDecoderArrival, TheKeysDoNotDependOnHowTheReadsCutTheBytes) {
    // Found by the fuzzer: Esc, Esc [, 62 parameter digits and $ read one
    // byte at a time typed the $ (on the Linux console's keys, erase Ctrl+C).
    const KeyDecoder linux_console(terminfo_key_sequences("linux"), 3, true);
    // The 60 sixes and "23" make 62 digits, and "$" ends the sequence, so no key at all may come
    // out.
    expect_same_keys_however_read(linux_console, {{"\033\033[" + std::string(60, '6') + "23$", {}}});
    expect_same_keys_however_read(linux_console, long_sequence_rows());
    expect_same_keys_however_read(decoder_for("xterm-256color"), long_sequence_rows());

    const KeyDecoder latin1(terminfo_key_sequences("xterm-256color"), delete_byte, false);
    std::vector<ArrivalRow> eight_bit_rows;
    for (const ArrivalRow& row : long_sequence_rows()) {
        // Only rows that begin directly with Esc "[" have an eight-bit form; those with two Escs
        // or with Alt+minus are left out.
        if (!row.bytes.starts_with("\033[")) continue;
        std::string eight_bit(1, '\x9b');
        // Given a std::string, this overload takes a start position, so it copies everything after
        // Esc "[". The expected keys stay valid because the replaced introducer lies in the
        // dropped part, and a later "\033OP" keeps its length of 3.
        eight_bit.append(row.bytes, 2);
        eight_bit_rows.push_back({eight_bit, row.keys});
    }
    expect_same_keys_however_read(latin1, eight_bit_rows);
}

TEST(KeyDecoderArrival, ASequenceOfAnyLengthIsDroppedWholeWithBoundedMemory) {
    const KeyDecoder decoder = decoder_for("xterm-256color");
    // Two bytes are added at a time from an even start, so the loop stops at exactly 4998, and
    // "1~" brings the length to 5000.
    std::string five_thousand = "\033[";
    while (five_thousand.size() < 4998) five_thousand += "1;";
    five_thousand += "1~";
    ASSERT_EQ(five_thousand.size(), 5000u);
    for (const std::size_t read_size : {4096, 1000, 64, 1}) {
        const Arrival arrival = decode_arriving(decoder, five_thousand + "x", read_size, Caller::bounded);
        EXPECT_EQ(arrival.keys, std::vector{key(chr('x'), 1)}) << "reads of " << read_size;
        // At most 64 bytes may be left over when the next read arrives. For reads of one byte the
        // limit is 65, so a caller that gathered the 5000 bytes would fail clearly.
        EXPECT_LE(arrival.most_pending, read_size + 64) << "reads of " << read_size;
    }
    // The caller without a state gets the same key, but no limit is checked for it, as it has to
    // hold the whole sequence.
    EXPECT_EQ(decode_arriving(decoder, five_thousand + "x", 0, Caller::keeps_every_byte).keys,
              std::vector{key(chr('x'), 1)});
}

TEST(KeyDecoderArrival, ASequenceThatStopsComingEndsWithTheTimer) {
    const KeyDecoder decoder = decoder_for("xterm-256color");
    const std::string endless = "\033[" + std::string(100, '1');
    KeyDecoderState state;
    // All 102 bytes are given up at once although the sequence has not ended; from here on, only
    // the state knows that it is still open.
    EXPECT_EQ(decoder.decode(bytes_of(endless), false, state), dropped(endless.size()));
    EXPECT_TRUE(state.dropping_sequence());
    // Without the state these three bytes would be typed as characters.
    EXPECT_EQ(decoder.decode(bytes_of("2;3"), false, state), dropped(3));
    // An empty read while the timer runs leaves the drop open, whereas the same call after the
    // timer closes it. The answer is partial both times, so the state is the only place where the
    // difference shows.
    EXPECT_EQ(decoder.decode(bytes_of(""), false, state), partial());
    EXPECT_TRUE(state.dropping_sequence());
    EXPECT_EQ(decoder.decode(bytes_of(""), true, state), partial());
    EXPECT_FALSE(state.dropping_sequence());
    // The drop is over, so a digit is an ordinary character again.
    EXPECT_EQ(decoder.decode(bytes_of("1"), false, state), key(chr('1'), 1));

    // Bytes that had come before the timer ran out still belong to it.
    decoder.decode(bytes_of(endless), false, state);
    // Arriving bytes and the end of the timer meet in one call: the two digits are dropped first,
    // and the state is closed in the same step.
    EXPECT_EQ(decoder.decode(bytes_of("45"), true, state), dropped(2));
    EXPECT_FALSE(state.dropping_sequence());

    // Without a state the caller keeps the bytes, and the sequence is waited for.
    EXPECT_EQ(decoder.decode(bytes_of(endless), false), partial());
    // Once the timer has run out, the whole input goes as a single drop, with no leftover digits
    // to be typed.
    EXPECT_EQ(decoder.decode(bytes_of(endless), true), dropped(endless.size()));
}

TEST(KeyDecoderModifiers, CombinationsWithoutAnEventAreDroppedWhole) {
    // clang-format off
    const std::string_view combinations[] = {
        "\033[1;2D",      // Shift+Left
        "\033[1;5A",      // Ctrl+Up
        "\033[1;5B",      // Ctrl+Down
        "\033[1;3H",      // Alt+Home
        "\033[1;3D",      // Alt+Left
        "\033[1;6P",      // Ctrl+Shift+F1
        "\033[1;9P",      // Meta+F1
        "\033[15;4~",     // Alt+Shift+F5
        "\033[3;2~",      // Shift+Del
        "\033[3;7~",      // Ctrl+Alt+Del
        "\033[2;5~",      // Ctrl+Ins
        "\033[5;2~",      // Shift+PgUp
        "\033[1;2A",      // Shift+Up
        "\033\033[D",     // Alt+Left, Esc before it
        "\033\033[1;5D",  // Alt+Ctrl+Left, Esc before it
        "\033[7$",        // Shift+Home, rxvt
        "\033[a",         // Shift+Up, rxvt
        "\033Oa",         // Ctrl+Up, rxvt
        "\033[3^",        // Ctrl+Del, rxvt
        "\033[25^",       // Ctrl+Shift+F3, rxvt
        "\033[G",         // keypad 5, Linux console
        "\033[E",         // keypad 5, xterm
        "\033\r",         // Alt+Enter
        "\033\x7f",       // Alt+Backspace
        "\033\x01",       // Alt+Ctrl+A
        "\033!",          // Alt+!
        "\033[",          // Alt+[
        "\033\xc3\xa9",   // Alt+é
    };
    // clang-format on
    for (const char* terminal : {"xterm-256color", "rxvt-unicode", "linux"}) {
        const KeyDecoder decoder = decoder_for(terminal);
        for (std::string_view bytes : combinations) {
            // Exactly one drop of the full length is expected. Two smaller drops would fail, and
            // so would a modifier that is ignored: "\033[1;2D" must not turn into plain Left.
            // Alt+é also counts as one unit, Esc with both bytes of the character.
            EXPECT_EQ(decode_all(decoder, bytes), std::vector{dropped(bytes.size())})
                << terminal << ' ' << testing::PrintToString(std::string(bytes));
        }
    }
}

// The length counts UTF-8 bytes while the code is a single code page byte: C3 A9 is consumed as 2
// and gives 0x82. A well-formed character with no such byte is refused, not dropped, so a caller
// can tell the two apart. In the last row the literal is split because a hex escape runs on over
// hex digits and would swallow the b.
TEST(KeyDecoderCharacters, Utf8CharactersBecomeTheirCodePageByteOrAreRefused) {
    // clang-format off
    const StreamRow rows[] = {
        {"\xc3\xa9", {key(chr(0x82), 2)}},              // é
        {"\xc2\xb0", {key(chr(0xF8), 2)}},              // °
        {"\xc2\xbd", {key(chr(0xAB), 2)}},              // ½
        {"\xc3\xb1", {key(chr(0xA4), 2)}},              // ñ
        {"\xe2\x8c\x82", {key(chr(127), 3)}},           // ⌂ is the character 127, not Backspace
        {"\xe2\x82\xac", {refused(3)}},                 // €
        {"\xf0\x9f\x98\x80", {refused(4)}},             // a character beyond 16 bits
        {"a\xe2\x82\xac" "b", {key(chr('a'), 1), refused(3), key(chr('b'), 1)}},
    };
    // clang-format on
    expect_streams(decoder_for("xterm-256color"), rows);
}

// Only bytes that could begin a valid character are dropped together. "\xe2\x82" before an A is a
// good start and goes as 2, but E0 cannot be followed by 80, so E0 goes alone and each 80 after it
// is a stray byte of its own.
TEST(KeyDecoderCharacters, MalformedUtf8IsDroppedUpToTheByteThatBreaksIt) {
    // clang-format off
    const StreamRow rows[] = {
        {"\x80", {dropped(1)}},                                  // a lone continuation byte
        {"\xc3" "A", {dropped(1), key(chr('A'), 1)}},            // lead byte without continuation
        {"\xc0\x80", {dropped(1), dropped(1)}},                  // overlong form
        {"\xe0\x80\x80", {dropped(1), dropped(1), dropped(1)}},  // overlong form
        {"\xed\xa0\x80", {dropped(1), dropped(1), dropped(1)}},  // surrogate
        {"\xf4\x90\x80\x80", {dropped(1), dropped(1), dropped(1), dropped(1)}},  // beyond U+10FFFF
        {"\xf5", {dropped(1)}},
        {"\xe2\x82", {dropped(2)}},                              // cut, at the timer
        {"\xe2\x82" "A", {dropped(2), key(chr('A'), 1)}},
        {"\xc2\x9b", {dropped(2)}},                              // a C1 control is not typed
    };
    // clang-format on
    const KeyDecoder decoder = decoder_for("xterm-256color");
    expect_streams(decoder, rows);
    // The rows above reach the timer without showing it; this call proves that a cut character is
    // waited for first.
    EXPECT_EQ(decoder.decode(bytes_of("\xe2\x82"), false), partial());
}

// Each byte is a character here, so é is E9 with length 1. 9B and 8F replace the two-byte
// introducers Esc "[" and Esc O, so the sequence for Up is 2 bytes long, while other control bytes
// from that range, such as 85, are dropped.
TEST(KeyDecoderCharacters, EightBitInputIsLatin1WithTheEightBitSequenceIntroducers) {
    // clang-format off
    const StreamRow rows[] = {
        {"\xe9", {key(chr(0x82), 1)}},    // é
        {"\xb0", {key(chr(0xF8), 1)}},    // °
        {"\xbd", {key(chr(0xAB), 1)}},    // ½
        {"\xa4", {refused(1)}},           // ¤
        {"\x85", {dropped(1)}},           // a C1 control
        {"\x9b" "A", {key(ext(72), 2)}},  // CSI A: Up
        {"\x8fP", {key(ext(59), 2)}},     // SS3 P: F1
        {"\x9b" "1;5D", {key(ext(115), 5)}},
        {"\x9b" "99~", {dropped(4)}},
        {"\x9b", {dropped(1)}},
        {"\x8f", {dropped(1)}},
        {"\x9b" "1\r", {dropped(2), key(chr(13), 1)}},
    };
    // clang-format on
    const KeyDecoder decoder(terminfo_key_sequences("xterm-256color"), delete_byte, false);
    expect_streams(decoder, rows);
    // The introducer alone has to wait like a lone Esc; only after the timer is it dropped, as the
    // table expects.
    EXPECT_EQ(decoder.decode(bytes_of("\x9b"), false), partial());
}

// Both 127 and the configured erase byte give character 8, so a row with erase byte 21 expects it
// for either. An erase byte of 0 means none is set, and the byte 0 keeps its own extended key,
// code 3. Printable bytes and Enter stay themselves even when configured as erase, or they could
// no longer be typed.
TEST(KeyDecoderCharacters, ControlBytesAreCharactersExceptNulAndTheEraseByte) {
    struct Row {
        std::uint8_t erase_byte;
        std::uint8_t byte;
        KeyEvent key;
    };
    // clang-format off
    const Row rows[] = {
        {127, 127, chr(8)},  {127, 8, chr(8)},  {127, 0, ext(3)},   {127, 13, chr(13)},
        {127, 10, chr(10)},  {127, 9, chr(9)},  {127, 1, chr(1)},   {127, 3, chr(3)},
        {127, 28, chr(28)},  {127, 'a', chr('a')},
        {8, 8, chr(8)},      {8, 127, chr(8)},   // erase set to Ctrl+H
        {21, 21, chr(8)},    {21, 127, chr(8)},  // an unusual erase byte is still Backspace
        {0, 0, ext(3)},      {0, 127, chr(8)},   // erase disabled
        {'x', 'x', chr('x')},                    // a printable erase byte is ignored
        {13, 13, chr(13)},                       // so is Enter
    };
    // clang-format on
    for (const Row& row : rows) {
        // The terminal table is empty, so the answers depend only on the erase byte and the byte
        // itself.
        const KeyDecoder decoder({}, row.erase_byte, true);
        const std::uint8_t byte[] = {row.byte};
        EXPECT_EQ(decoder.decode(byte, false), key(row.key, 1))
            << "erase " << int(row.erase_byte) << " byte " << int(row.byte);
    }
}

// "\033[11~" is F1, code 59, in the rxvt test, but the table given here makes it Home, code 71.
// The entries for single bytes must have no effect: 127 stays Backspace and "a" stays a letter.
TEST(KeyDecoderTables, TerminalKeysWinOverBuiltInOnesAndMustStartWithEsc) {
    // clang-format off
    const std::vector<KeySequence> terminal_keys = {
        {"\033[11~", ext(71)},  // F1 elsewhere, Home here
        {"\x7f", ext(83)},      // a single byte: a typed character
        {"a", ext(59)},
        {"\033[9z", ext(60)},   // new sequences join the built-in ones
        {"\033[7", ext(61)},    // not a whole sequence
    };
    // clang-format on
    const KeyDecoder decoder(terminal_keys, delete_byte, true);
    // The entry "\033[7" is missing from these rows, which demand an answer without the timer. It
    // is checked in the streams below: alone it gives code 61 with length 3, but "\033[77~" must
    // go as one drop of 5 and not as that key followed by a typed "7~".
    const KeyRow rows[] = {
        {"\033[11~", ext(71)}, {"\x7f", chr(8)}, {"a", chr('a')}, {"\033[9z", ext(60)}, {"\033OP", ext(59)},
    };
    expect_keys(decoder, rows);
    // A known sequence never cuts a longer one in two.
    // clang-format off
    const StreamRow streams[] = {
        {"\033[7", {key(ext(61), 3)}},
        {"\033[77~", {dropped(5)}},
        {"\033[7\r", {key(ext(61), 3), key(chr(13), 1)}},
    };
    // clang-format on
    expect_streams(decoder, streams);
}

// The extended codes of the keyboard, as pairs of first and last code.
std::set<int> codes_in(std::initializer_list<std::pair<int, int>> ranges) {
    // Both ends of a pair belong to the range, so {75, 75} is the single code 75.
    std::set<int> codes;
    for (const auto& [first, last] : ranges) {
        for (int code = first; code <= last; ++code) codes.insert(code);
    }
    return codes;
}

TEST(KeyDecoderTables, BuiltInSequencesAreDistinctAndCoverTheKeysThatHaveSequences) {
    // clang-format off
    const std::set<int> all_codes = codes_in({{59, 68}, {84, 113}, {133, 140}, {16, 25}, {30, 38},
                                              {44, 50}, {120, 131}, {71, 73}, {75, 75}, {77, 77},
                                              {79, 83}, {15, 15}, {3, 3}, {114, 119}, {132, 132}});
    // clang-format on
    // Alt with a character comes as Esc before it, Ctrl+2 as the byte 0, and
    // Ctrl+PrtSc from no terminal.
    const std::set<int> without_sequence = codes_in({{16, 25}, {30, 38}, {44, 50}, {120, 131}, {3, 3}, {114, 114}});
    std::set<std::string> seen_bytes;
    std::set<int> seen_codes;
    for (const KeySequence& sequence : builtin_key_sequences()) {
        const std::string shown = testing::PrintToString(sequence.bytes);
        // insert reports false in its second member when the bytes are already present. Two
        // entries with equal bytes would leave the result dependent on which one is found first.
        EXPECT_TRUE(seen_bytes.insert(sequence.bytes).second) << "twice: " << shown;
        if (sequence.key.kind == KeyKind::extended) {
            EXPECT_TRUE(all_codes.contains(sequence.key.code)) << shown;
            // A set, because several sequences may share one code, such as the different forms of
            // Home.
            seen_codes.insert(sequence.key.code);
        } else {
            EXPECT_EQ(sequence.key.kind, KeyKind::character) << shown;
        }
    }
    // The two sets are compared as wholes, so a key that lost its sequences fails as well as a key
    // that should have none. From the range 114 to 119, for example, 114 is taken out and 115 to
    // 119 are required.
    std::set<int> expected;
    for (int code : all_codes) {
        if (!without_sequence.contains(code)) expected.insert(code);
    }
    EXPECT_EQ(seen_codes, expected);
}

// Every input of up to three bytes that starts with Esc or a byte from 128 up
// makes progress: with the timer expired it is never partial, and nothing
// consumes more than it was given.
TEST(KeyDecoderTables, EveryShortInputIsConsumedOnceTheTimerHasRunOut) {
    // The same first bytes mean different things in the two modes: 9B is a stray continuation byte
    // in UTF-8 but opens a sequence in Latin-1. Both paths must make progress.
    for (bool utf8 : {true, false}) {
        const KeyDecoder decoder(terminfo_key_sequences("xterm-256color"), delete_byte, utf8);
        for (int first : {0x1B, 0x80, 0x8F, 0x9B, 0xC3, 0xE2, 0xF0}) {
            for (int second = 0; second < 256; ++second) {
                for (int third = 0; third < 256; ++third) {
                    const std::uint8_t input[] = {std::uint8_t(first), std::uint8_t(second), std::uint8_t(third)};
                    for (std::size_t size = 1; size <= 3; ++size) {
                        const Decoded decoded = decoder.decode(std::span(input, size), true);
                        // Assertions that stop the test are used because the loops make about 2.75
                        // million calls, and one broken rule could otherwise print a flood of
                        // failures.
                        ASSERT_NE(decoded.outcome, DecodeOutcome::partial) << first << ' ' << second << ' ' << third;
                        // A caller removes this many bytes and asks again, so 0 would hang it and
                        // more than the input would reach past the end.
                        ASSERT_GE(decoded.length, 1u);
                        ASSERT_LE(decoded.length, size);
                    }
                }
            }
        }
    }
}

#if defined(CALCOLA_HAVE_TERMINFO)

// Bytes and key must match in the same entry. The search goes on after an entry with the right
// bytes but another key, so a table with repeated bytes is still searched to the end.
bool declares(const std::vector<KeySequence>& sequences, std::string_view bytes, KeyEvent key) {
    for (const KeySequence& sequence : sequences) {
        if (sequence.bytes == bytes && sequence.key == key) return true;
    }
    return false;
}

// Looks at the terminal's table itself and not at a decoder, because the built-in sequences could
// supply the same keys and hide a lookup that found nothing.
TEST(TerminfoKeys, ReadsTheKeysThatTheEntryDeclares) {
    const auto xterm = terminfo_key_sequences("xterm-256color");
    EXPECT_TRUE(declares(xterm, "\033OP", ext(59)));      // kf1
    EXPECT_TRUE(declares(xterm, "\033[24~", ext(134)));   // kf12
    EXPECT_TRUE(declares(xterm, "\033OF", ext(79)));      // kend
    EXPECT_TRUE(declares(xterm, "\033[Z", ext(15)));      // kcbt
    EXPECT_TRUE(declares(xterm, "\033OM", chr(13)));      // kent
    EXPECT_TRUE(declares(xterm, "\033[1;5D", ext(115)));  // kLFT5, an extended name
    EXPECT_TRUE(declares(xterm, "\033[5;5~", ext(132)));  // kPRV5
    const auto linux_console = terminfo_key_sequences("linux");
    EXPECT_TRUE(declares(linux_console, "\033[[A", ext(59)));
    EXPECT_TRUE(declares(linux_console, "\033\t", ext(15)));
    EXPECT_TRUE(declares(terminfo_key_sequences("rxvt-unicode"), "\033[7~", ext(71)));
}

TEST(TerminfoKeys, UnknownOrMissingNamesGiveNothingAndPrintNothing) {
    // Both streams are captured before the first lookup, since a message printed by the library
    // would appear in the middle of a program that draws on the terminal.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto unknown = terminfo_key_sequences("no-such-terminal");
    const auto empty = terminfo_key_sequences("");
    const auto missing = terminfo_key_sequences(nullptr);
    const auto path = terminfo_key_sequences("../../etc/passwd");
    // Fetching the text also ends the capture, so it comes before the remaining checks and their
    // failures can be seen.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(unknown.empty());
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(path.empty());
}

// Puts a failed lookup and one for another terminal between two equal ones, so anything that a
// lookup leaves behind would show as a difference.
TEST(TerminfoKeys, RepeatedCallsGiveTheSameAnswer) {
    const auto first = terminfo_key_sequences("xterm-256color");
    // Two empty tables would compare as equal and prove nothing, so the first must hold something.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(terminfo_key_sequences("no-such-terminal").empty());
    const auto linux_console = terminfo_key_sequences("linux");
    const auto second = terminfo_key_sequences("xterm-256color");
    // Stops the test on a mismatch, because the loop below uses one index for both tables.
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].bytes, first[i].bytes);
        EXPECT_EQ(second[i].key, first[i].key);
    }
    // Checked after the later lookup, so the earlier result must not have been changed by it.
    EXPECT_TRUE(declares(linux_console, "\033[[A", ext(59)));
}

#endif

}  // namespace
}  // namespace calcola
