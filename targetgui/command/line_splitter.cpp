/*
 * Cuts a command line into a lower-cased command word and its arguments without copying. The
 * entries are pointers into the caller's buffer, so that buffer must outlive them. splitLine ends
 * the word with a NUL, asks the callback whether the rest stays whole, and otherwise cuts it at
 * commas and passes each entry through trimmed.
 */
#include "targetgui/command/line_splitter.h"

#include "targetgui/command/ascii_case.h"

#include <cstring>

namespace qel::targetgui {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Trims in place; null when nothing is left.
char* trimmed(char* text) {
    while (isBlank(*text)) ++text;
    char* end = text + std::strlen(text);
    while (end > text && isBlank(end[-1])) --end;
    *end = '\0';
    return *text ? text : nullptr;
}

}  // namespace

bool splitLine(char* line, Arguments& args, const WholeRestTest& wholeRest) {
    args.argv.clear();
    char* p = line;
    while (isBlank(*p)) ++p;
    char* const word = p;
    while (*p && !isBlank(*p) && *p != '\n') ++p;
    char* rest = p;
    if (*p == '\n') {
        *p = '\0';  // a line feed ends the line, whatever follows it
        rest = p;
    } else if (*p) {
        *p = '\0';
        rest = p + 1;
    }
    while (*rest == ' ') ++rest;

    toLower(word);
    args.argv.push_back(word);

    if (wholeRest && wholeRest(word)) {
        if (char* feed = std::strchr(rest, '\n')) *feed = '\0';
        args.argv.push_back(rest);
        return true;
    }

    if (*rest && *rest != '\n') {
        bool quoted = false;
        char* start = rest;
        for (char* q = rest;; ++q) {
            if (*q == '"') {
                quoted = !quoted;
            } else if ((*q == ',' && !quoted) || *q == '\n' || *q == '\0') {
                const bool end = *q != ',';
                *q = '\0';
                // The command word is already in argv, so its size here is the number of the
                // argument about to be added.
                if (args.argv.size() > kMaxArguments) return false;
                args.argv.push_back(start);
                if (end) break;
                start = q + 1;
            }
        }
        if (quoted) return false;
    }

    for (char*& entry : args.argv) entry = trimmed(entry);
    if (!args.argv[0] || std::strchr(args.argv[0], ',')) return false;
    // "x 1,,2" passes with a null middle argument, while "x 1," ends in a null entry and fails.
    if (args.argv.size() > 1 && !args.argv.back()) return false;
    return true;
}

}  // namespace qel::targetgui
