# Rewrites a macro_30 source of bench/gen_source.cc for a general-purpose
# macro processor, so that it does the same work: the same definitions, the
# same calls expanded, the same plain lines copied.
#
#   awk -v dialect=m4 -f bench/peer_source.awk bench.asm > bench.m4      (m4 -P)
#   awk -v dialect=nasm -f bench/peer_source.awk bench.asm > bench.nasm  (nasm -E)
#
# A parameter becomes $N (m4) or %N (nasm); a call takes its arguments
# between parentheses (m4) or after the name with commas (nasm). Labels keep
# the name passed: neither peer gives a placed label a suffix of its own.
BEGIN {
  if (dialect != "m4" && dialect != "nasm") {
    print "peer_source.awk: dialect must be m4 or nasm" > "/dev/stderr"
    exit 2
  }
  FS = "[ \t,]+"
}

# The fields of the line without empty ones: tok[1..ntok], up to a comment.
function split_line(   i, n, raw) {
  n = split($0, raw, /[ \t,]+/)
  ntok = 0
  for (i = 1; i <= n; i++) {
    if (raw[i] == "") continue
    if (substr(raw[i], 1, 1) == ";") break
    tok[++ntok] = raw[i]
  }
}

function arg_text(t) {
  if (in_def && (toupper(t) in position)) return (dialect == "m4" ? "$" : "%") position[toupper(t)]
  return t
}

function call_text(   i, s) {
  if (dialect == "m4") {
    s = tok[1] "("
    for (i = 2; i <= ntok; i++) s = s (i > 2 ? "," : "") arg_text(tok[i])
    return s ")"
  }
  s = tok[1]
  for (i = 2; i <= ntok; i++) s = s (i > 2 ? "," : " ") arg_text(tok[i])
  return s
}

{
  split_line()
  first = toupper(tok[1])
  if (!in_def && first == "MACRO") {
    in_def = 1
    name = tok[2]
    delete position
    for (i = 3; i <= ntok; i++) position[toupper(tok[i])] = i - 2
    body = ""
    lines = 0
    next
  }
  if (in_def && first == "MEND") {
    if (dialect == "m4") {
      printf "m4_define(`%s', `%s')m4_dnl\n", name, body
    } else {
      printf "%%macro %s %d\n%s\n%%endmacro\n", name, length(position), body
    }
    macros[toupper(name)] = 1
    in_def = 0
    next
  }
  if (in_def) {
    if (first in macros) {
      text = call_text()
    } else if (ntok == 1 && tok[1] ~ /:$/) {
      text = arg_text(substr(tok[1], 1, length(tok[1]) - 1)) ":"
    } else {
      text = tok[1] (ntok > 1 ? " " arg_text(tok[2]) : "")
    }
    body = body (lines++ ? "\n" : "") text
    next
  }
  if (ntok > 0 && (first in macros)) {
    print call_text()
    next
  }
  print
}
