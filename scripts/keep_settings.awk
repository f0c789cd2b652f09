# Merges an INI template (first file) into kept settings (second file):
# every key the template names takes the template's line, in place where the
# kept file has it, else at the end of its section; sections and keys the
# template does not name stay as they are. Names compare without case.
function name(text) { text = tolower(text); gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
function flush(s,   i, k) {
    for (i = 1; i <= count[s]; i++) {
        k = keys[s, i]
        if (!((s, k) in seen)) print line[s, k]
    }
}
FNR == NR {
    if ($0 ~ /^[ \t]*\[/) {
        section = name($0)
        if (!(section in header)) { header[section] = $0; sections[++total] = section }
        next
    }
    at = index($0, "=")
    if (!at) next
    key = name(substr($0, 1, at - 1))
    if (!((section, key) in line)) keys[section, ++count[section]] = key
    line[section, key] = $0
    next
}
/^[ \t]*\[/ { flush(current); current = name($0); present[current] = 1; print; next }
{
    at = index($0, "=")
    if (at) {
        key = name(substr($0, 1, at - 1))
        if ((current, key) in line) {
            if (!((current, key) in seen)) print line[current, key]
            seen[current, key] = 1
            next
        }
    }
    print
}
END {
    flush(current)
    for (i = 1; i <= total; i++)
        if (!(sections[i] in present)) { print header[sections[i]]; flush(sections[i]) }
}
