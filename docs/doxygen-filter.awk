# Doxygen's input filter for the public headers: reads the headers' own
# comments as documentation and leaves out what a user of the library does
# not see. Lines keep their numbers, so warnings point at the header.
#
# - A block of `//` lines directly above a declaration documents it (`///`).
#   A block followed by a blank line, a preprocessor line or the end of a
#   scope stays a plain comment, and so do section lines (`// ---- ...`).
#   As in the headers, such a block also documents the declarations that
#   follow the first one without a blank line or a comment of their own
#   (`int Left() const; int Top() const; ...` under one comment).
# - A `//` comment after a declaration on the same line documents that
#   declaration (`///<`); `//` lines below it, starting in the same column,
#   continue it.
# - The protected and private parts of a class become blank lines: they hold
#   the control's own state and helpers, not its interface.

# The line with string and character literals blanked out (same length).
function code_only(s,    out, m) {
    out = ""
    while (match(s, /"([^"\\]|\\.)*"|'([^'\\]|\\.)*'/)) {
        out = out substr(s, 1, RSTART - 1) sprintf("%" RLENGTH "s", "")
        s = substr(s, RSTART + RLENGTH)
    }
    return out s
}

# Column of the line's `//` comment outside literals (0 without one).
function comment_column(s) {
    return index(code_only(s), "//")
}

function count_braces(s,    c, n, i, ch) {
    c = comment_column(s)
    s = code_only(s)
    if (c > 0) s = substr(s, 1, c - 1)
    n = length(s)
    for (i = 1; i <= n; i++) {
        ch = substr(s, i, 1)
        if (ch == "{") depth++
        else if (ch == "}") depth--
        else if (ch == "(") parens++
        else if (ch == ")") parens--
    }
}

# Prints the buffered comment lines; `next_line` is the line after them.
function flush(next_line,    i, doc, l, c, text) {
    if (nblock == 0) return
    sharing = 0
    share = ""
    doc = next_line !~ /^[ \t]*$/ && next_line !~ /^[ \t]*#/ && next_line !~ /^[ \t]*}/ &&
          next_line !~ /^[ \t]*(public|protected|private|signals|Q_SIGNALS)([ \t]+(Q_SLOTS|slots))?[ \t]*:/
    for (i = 1; i <= nblock; i++) {
        l = block[i]
        c = index(l, "//")
        if (continuing && c == trailcol) {
            print substr(l, 1, c - 1) "///<" substr(l, c + 2)
            continue
        }
        continuing = 0
        if (doc && l !~ /^[ \t]*\/\/ ?----/) {
            print substr(l, 1, c - 1) "///" substr(l, c + 2)
            text = substr(l, c + 2)
            sub(/^[ \t]+/, "", text)
            share = share (share == "" ? "" : " ") text
        } else {
            print l
            share = ""
        }
    }
    if (share != "") {
        sharing = 1
        rundepth = depth
        ended = 0
    }
    nblock = 0
    continuing = 0
}

BEGIN { depth = 0; parens = 0; skip = 0; nblock = 0; trailcol = 0; continuing = 0 }

{
    line = $0
    if (skip) {
        if (depth == skipdepth && line ~ /^[ \t]*(public([ \t]+(Q_SLOTS|slots))?|signals|Q_SIGNALS)[ \t]*:/) {
            skip = 0
            print line
            next
        }
        count_braces(line)
        if (depth < skipdepth) {
            skip = 0
            print line
        } else {
            print ""
        }
        next
    }
    if (line ~ /^[ \t]*(protected|private)([ \t]+(Q_SLOTS|slots))?[ \t]*:/) {
        flush("")
        skip = 1
        sharing = 0
        skipdepth = depth
        trailcol = 0
        print ""
        next
    }
    if (line ~ /^[ \t]*\/\// && line !~ /^[ \t]*\/\/[\/!]/) {
        if (nblock == 0) continuing = trailcol > 0
        block[++nblock] = line
        next
    }
    flush(line)
    count_braces(line)
    trailcol = 0
    c = comment_column(line)
    code = c > 0 ? substr(line, 1, c - 1) : line
    sub(/[ \t]+$/, "", code)
    if (c > 0 && substr(line, c, 3) != "///" && substr(line, c, 3) != "//!") {
        if (code ~ /[;,]$/ || (code ~ /\{/ && code ~ /\}/ && code !~ /^[ \t]*}/)) {
            line = substr(line, 1, c - 1) "///<" substr(line, c + 2)
            trailcol = c
        }
    }
    if (sharing) {
        if (code ~ /^[ \t]*(#|$)/ || depth < rundepth) {
            sharing = 0
        } else if (depth == rundepth && parens == 0 && code ~ /[;},]$/) {
            if (ended > 0 && c == 0) line = line "  ///< " share
            ended++
        }
    }
    print line
}

END { flush("") }
