// Tokens of an effect file's top level. Comments and white space are skipped; a line that
// starts with '#' is one token.
#pragma once
#include <string>
#include <vector>

enum FxTokenKind {
    FxTokenEnd,
    FxTokenIdentifier,
    FxTokenNumber,
    FxTokenString,      // text holds the characters between the quotes
    FxTokenPunctuation, // one character
    FxTokenDirective,   // a preprocessor line
};

struct FxToken {
    FxTokenKind kind = FxTokenEnd;
    std::string text;
    int line = 1;
    size_t begin = 0;  // offsets into the source
    size_t end = 0;
};

// Effect files name states, values and object types without regard to case.
bool FxSameWord(const char* a, const std::string& b);

// The tokens of the source, ending with one FxTokenEnd. A string or comment left open
// ends the list there; error then names its line.
bool FxTokenize(const std::string& source, std::vector<FxToken>* tokens, int* errorLine, std::string* error);
