#include "kestrune/data/deraz/RespWriter.h"

#include <QtCore/QtGlobal>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The number of decimal digits of a count (>= 0).
size_t digits(qsizetype count)
{
    size_t n = 1;
    for (; count >= 10; count /= 10)
        ++n;
    return n;
}

// Writes a protocol header line at out: the marker, the count in decimal, CR LF; answers
// where it ends.
char *writeHeader(char *out, char marker, qsizetype count, size_t countDigits)
{
    *out = marker;
    char *const end = out + 1 + countDigits;
    for (char *p = end; p > out + 1; count /= 10)
        *--p = char('0' + count % 10);
    end[0] = '\r';
    end[1] = '\n';
    return end + 2;
}

// Appends one argument vector in the protocol's form (*<count>, then $<length> and the
// bytes per argument, each line ended by CR LF), sized first and written in one pass:
// hiredis's own formatter goes through a printf-like routine for every argument, which a
// page read pays for on each of its hundreds of commands, and an import on each line.
template <typename Arguments> void appendArguments(std::string &bytes, const Arguments &argv)
{
    const qsizetype count = qsizetype(std::size(argv));
    const size_t countDigits = digits(count);
    size_t total = 3 + countDigits;
    for (const auto &argument : argv)
        total += 3 + digits(argument.size()) + size_t(argument.size()) + 2;
    const size_t at = bytes.size();
    bytes.resize(at + total);
    char *out = writeHeader(bytes.data() + at, '*', count, countDigits);
    for (const auto &argument : argv) {
        const qsizetype size = argument.size();
        out = writeHeader(out, '$', size, digits(size));
        if (size > 0)
            std::memcpy(out, argument.data(), size_t(size));
        out += size;
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
    }
}

} // namespace

void RespWriter::appendCommand(std::string &bytes, std::span<const QByteArrayView> arguments)
{
    appendArguments(bytes, arguments);
}

void RespWriter::appendCommand(std::string &bytes, const DerazArgv &argv)
{
    appendArguments(bytes, argv);
}

namespace {

// Appends one argument in the protocol's form: its length line, its bytes, CR LF.
void appendArgument(std::string &bytes, QByteArrayView argument)
{
    bytes += '$';
    bytes += std::to_string(argument.size());
    bytes += "\r\n";
    bytes.append(argument.data(), size_t(argument.size()));
    bytes += "\r\n";
}

} // namespace

RespWriter::KeyCommand::KeyCommand(QByteArrayView name, std::span<const QByteArrayView> after)
{
    m_before += '*';
    m_before += std::to_string(2 + after.size());
    m_before += "\r\n";
    appendArgument(m_before, name);
    for (const QByteArrayView argument : after)
        appendArgument(m_after, argument);
}

void RespWriter::KeyCommand::append(std::string &bytes, QByteArrayView key) const
{
    const size_t keySize = size_t(key.size());
    const size_t keyDigits = digits(key.size());
    const size_t at = bytes.size();
    bytes.resize(at + m_before.size() + 3 + keyDigits + keySize + 2 + m_after.size());
    char *out = bytes.data() + at;
    std::memcpy(out, m_before.data(), m_before.size());
    out = writeHeader(out + m_before.size(), '$', key.size(), keyDigits);
    if (keySize > 0)
        std::memcpy(out, key.data(), keySize);
    out += keySize;
    out[0] = '\r';
    out[1] = '\n';
    std::memcpy(out + 2, m_after.data(), m_after.size());
}

namespace {

// The blanks of a line of at most 64 bytes: bit i set where byte i is one.
inline quint64 blankBits(const char *s, size_t n)
{
    Q_ASSERT(n <= 64);
#if defined(__SSE2__)
    if (n >= 16) {
        // Sixteen bytes at a time, the last sixteen read from the line's end (overlapping
        // the ones before), so nothing is read past the line.
        const __m128i blank = _mm_set1_epi8(' ');
        const auto bitsAt = [&](size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
            return quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)))) << at;
        };
        quint64 bits = bitsAt(n - 16);
        for (size_t at = 0; at + 16 < n; at += 16)
            bits |= bitsAt(at);
        return bits;
    }
#endif
    quint64 bits = 0;
    for (size_t i = 0; i < n; ++i)
        bits |= quint64(s[i] == ' ') << i;
    return bits;
}

// The number of bits set, without the call the compiler makes for std::popcount when
// the processor's instruction is not assumed.
constexpr size_t bitCount(quint64 bits)
{
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return size_t((bits * 0x0101010101010101ull) >> 56);
}

// Copies a word of a short line: a few fixed-size moves, overlapping, rather than a call.
inline void copyWord(char *out, const char *s, size_t n)
{
    if (n >= 16) {
        for (size_t at = 0; at + 16 < n; at += 16)
            std::memcpy(out + at, s + at, 16);
        std::memcpy(out + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, s, 8);
        std::memcpy(out + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, s, 4);
        std::memcpy(out + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        out[0] = s[0];
        out[n / 2] = s[n / 2];
        out[n - 1] = s[n - 1];
    }
}

} // namespace

// The header lines for counts below 100 ("$7\r\n", "$42\r\n"), each in 8 bytes, and their
// sizes: a header is one move of 8 bytes rather than a division per digit.
struct SmallHeaders
{
    std::array<std::array<char, 8>, 100> text{};
    std::array<quint8, 100> size{};
};
constexpr SmallHeaders smallHeaders()
{
    SmallHeaders headers;
    for (size_t count = 0; count < 100; ++count) {
        std::array<char, 8> &text = headers.text[count];
        size_t at = 0;
        text[at++] = '$';
        if (count >= 10)
            text[at++] = char('0' + count / 10);
        text[at++] = char('0' + count % 10);
        text[at++] = '\r';
        text[at++] = '\n';
        headers.size[count] = quint8(at);
    }
    return headers;
}
constexpr SmallHeaders kSmallHeaders = smallHeaders();

// writeSmallHeader, writing 8 bytes at out whatever the header's size.
inline char *writeSmallHeaderWide(char *out, char marker, size_t count)
{
    std::memcpy(out, kSmallHeaders.text[count].data(), 8);
    out[0] = marker;
    return out + kSmallHeaders.size[count];
}

char *RespWriter::writeShortBlankSeparated(char *out, QByteArrayView line, quint64 blanks)
{
    Q_ASSERT(!line.isEmpty() && line.size() <= kShortLine);
    const char *const s = line.data();
    const size_t n = size_t(line.size());
    // At most 65 words of at most 64 bytes: two digits for every count and size.
    // Each header is written 8 bytes wide: what passes its end is overwritten by the bytes
    // after it, and the room asked for leaves more than that after the last one.
    out = writeSmallHeaderWide(out, '*', bitCount(blanks) + 1);
    for (size_t at = 0;;) {
        const size_t end = blanks ? size_t(std::countr_zero(blanks)) : n;
        const size_t size = end - at;
        out = writeSmallHeaderWide(out, '$', size);
        copyWord(out, s + at, size);
        out += size;
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
        if (!blanks)
            return out;
        blanks &= blanks - 1;
        at = end + 1;
    }
}

namespace {

// appendBlankSeparatedCommand for a line of at most 64 bytes (nearly every line of a
// command file): its blanks are found at once, and the command is written in one pass
// into room made for it at once.
void appendShortBlankSeparated(std::string &bytes, const char *s, size_t n)
{
    const quint64 blanks = blankBits(s, n);
    const size_t start = bytes.size();
    bytes.resize(start + 5 + n + 7 * (bitCount(blanks) + 1) + 8);
    char *const begin = bytes.data() + start;
    char *const end = RespWriter::writeShortBlankSeparated(begin, QByteArrayView(s, qsizetype(n)), blanks);
    bytes.resize(start + size_t(end - begin));
}

} // namespace

void RespWriter::appendBlankSeparatedCommand(std::string &bytes, QByteArrayView line)
{
    Q_ASSERT(!line.isEmpty());
    const char *const s = line.data();
    const size_t n = size_t(line.size());
    if (n <= size_t(kShortLine))
        return appendShortBlankSeparated(bytes, s, n);
    // A longer line is split into views and written as any argument vector is.
    std::vector<QByteArrayView> words;
    for (size_t at = 0;;) {
        const void *const blank = std::memchr(s + at, ' ', n - at);
        const size_t end = blank ? size_t(static_cast<const char *>(blank) - s) : n;
        words.emplace_back(s + at, qsizetype(end - at));
        if (!blank)
            break;
        at = end + 1;
    }
    appendArguments(bytes, words);
}
