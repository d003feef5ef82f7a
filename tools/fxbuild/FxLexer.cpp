/*
 * Splits effect source into tokens, each with its line, byte range and text, followed by one empty
 * token at the source's end. Whitespace and both comment forms are skipped, with their newlines
 * still counted. A '#' first on a line takes the rest of the line as one directive, a string keeps
 * only what is inside its quotes, and any other unmatched character is one-character punctuation.
 * FxSameWord compares a literal with token text regardless of case.
 */
#include "FxLexer.h"

#include <cctype>
#include <cstring>

namespace {

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierPart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The end of a number that starts at i: digits, a point, an exponent and type suffixes.
size_t NumberEnd(const std::string& s, size_t i)
{
    // After the prefix only hex digits are taken, then suffixes, so 0x1Fu ends after the u.
    if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        i += 2;
        while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
    } else {
        while (i < s.size() && (IsDigit(s[i]) || s[i] == '.')) {
            ++i;
        }
        // The e belongs to the number only if digits follow it, after an optional sign: 1e+5 is
        // one number, while 1e lexes as 1 followed by the identifier e.
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
                ++j;
            }
            if (j < s.size() && IsDigit(s[j])) {
                i = j;
                while (i < s.size() && IsDigit(s[i])) {
                    ++i;
                }
            }
        }
    }
    // Without the '\0' test, strchr would match its own string's terminator.
    while (i < s.size() && s[i] != '\0' && std::strchr("fFhHuUlL", s[i])) {
        ++i;
    }
    return i;
}

} // namespace

bool FxSameWord(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i >= b.size() || std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // The lengths must match as well, so "pass" matches "PASS" but not "passes".
    return i == b.size();
}

bool FxTokenize(const std::string& s, std::vector<FxToken>* tokens, int* errorLine, std::string* error)
{
    tokens->clear();
    int line = 1;
    // Set at each newline and cleared after any token, so only a '#' preceded on its line by
    // nothing but spaces or comments starts a directive.
    bool lineStart = true;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // The newline is left in place so the next iteration counts it.
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') {
                ++i;
            }
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            // An unclosed comment is reported at the line where it opened.
            int opened = line;
            size_t close = s.find("*/", i + 2);
            if (close == std::string::npos) {
                *errorLine = opened;
                *error = "comment not closed";
                return false;
            }
            // Newlines inside the comment are counted so later tokens keep their file lines.
            for (size_t k = i; k < close; ++k) {
                line += s[k] == '\n';
            }
            i = close + 2;
            continue;
        }
        FxToken t;
        t.line = line;
        t.begin = i;
        if (c == '#' && lineStart) {
            t.kind = FxTokenDirective;
            // A trailing backslash does not extend the directive to the next line.
            while (i < s.size() && s[i] != '\n') {
                ++i;
            }
        } else if (IsIdentifierStart(c)) {
            t.kind = FxTokenIdentifier;
            while (i < s.size() && IsIdentifierPart(s[i])) {
                ++i;
            }
        } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            t.kind = FxTokenNumber;
            i = NumberEnd(s, i);
        } else if (c == '"') {
            t.kind = FxTokenString;
            size_t close = i + 1;
            while (close < s.size() && s[close] != '"' && s[close] != '\n') {
                ++close;
            }
            // A newline or the end of the source before the closing quote is an error, so strings
            // cannot span lines.
            if (close >= s.size() || s[close] != '"') {
                *errorLine = line;
                *error = "string not closed";
                return false;
            }
            t.text = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            t.kind = FxTokenPunctuation;
            ++i;
        }
        t.end = i;
        // Strings already hold their contents without quotes, and every other kind takes its exact
        // source slice.
        if (t.kind != FxTokenString) {
            t.text = s.substr(t.begin, t.end - t.begin);
        }
        tokens->push_back(t);
        lineStart = false;
    }
    // The end marker has empty text, sits at the source's size and carries the last line.
    FxToken end;
    end.line = line;
    end.begin = end.end = s.size();
    tokens->push_back(end);
    return true;
}
