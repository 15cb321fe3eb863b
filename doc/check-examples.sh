#!/usr/bin/env bash
# Runs the marked examples of the documentation against the built program and
# compares what it prints and writes with the text of the docs, byte for byte.
#
#   bash doc/check-examples.sh path/to/macro_30 DOC...
#
# DOC is a Markdown file (README.md, doc/*.md) or a manual page (a name
# ending in .1 to .9).
# An example is a block with a marker line before it:
#
#   Markdown      <!-- doc-test: KIND [ARG...] -->    then a fenced block (```)
#   manual page   .\" doc-test: KIND [ARG...]          then an .EX ... .EE block
#
# Only blank lines (Markdown) or requests such as .PP and .RS (manual page)
# may stand between the marker and its block. A Markdown block is taken as it
# stands; in a manual page the escapes \fB \fI \fR \fP \- \& \e and \(ha are
# undone first, and any other escape is an error. KIND is one of:
#
#   file NAME     The block is the file NAME, each line with its line end.
#   aa.yy NAME    The block is the aa.yy that `printf 'NAME\n' | macro_30`
#                 writes, shown with \n line ends: the run must exit with 0
#                 and write exactly these lines, each ending in \r\n.
#   session [typed=TEXT]
#                 A transcript. Each line starting with "$ " is a command, and
#                 the lines after it, up to the next command, are exactly what
#                 it prints, standard output and standard error together. The
#                 commands run one after another, each with `bash -c` and
#                 macro_30 first on PATH, so any command line may stand there:
#                   $ macro_30 ARG... 2>/dev/null       standard output alone
#                   $ macro_30 ARG... 2>&1 >/dev/null   standard error alone
#                   $ ...; echo "status $?"             the exit status too
#                   $ ...; echo                         output that ends
#                                                       without a line end
#                 `$ cat NAME` of a file the example does not have yet
#                 creates NAME from the text shown.
#                 Standard input is empty, or, with typed=TEXT, holds TEXT and
#                 a line end: the user types TEXT and Enter at a prompt, and
#                 the transcript shows the terminal's echo of them in the
#                 output of the command that reads them (the output must be
#                 the transcript's with that echo taken out at one place; the
#                 test cannot tell at which place the program read it).
#
# The files and checks of one example share a fresh directory; a file block
# after a check starts the next example. Every console block of a Markdown
# DOC, and every .EX block of a manual page that starts with a "$ " line, must
# be marked, so that no transcript goes untested.
#
# Prints one line per check and, for each failure, the difference shown with
# cat -A (tabs as ^I, carriage returns as ^M, line ends as $). Exits with 0
# when every check passes, 1 when one fails, 2 on a usage error.
set -u
export LC_ALL=C

if [ $# -lt 2 ]; then
  echo "usage: $0 path/to/macro_30 DOC..." >&2
  exit 2
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ ! -x "$program" ]; then
  echo "check-examples.sh: $program is not an executable" >&2
  exit 2
fi
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/m30-doc-examples.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$program" "$work/bin/macro_30"

# Writes the marked blocks of DOC ($1) into the directory $2, in order: for
# each, NNNN.check (the marker's place as DOC:LINE, then its KIND and ARGs) and
# NNNN.text (the block). A malformed marker or block is reported as DOC:LINE
# and makes the extraction fail.
extract_examples() {
  local roff=0
  case $1 in *.[1-9]) roff=1 ;; esac
  awk -v doc="$1" -v out="$2" -v roff="$roff" '
    function fail(msg) {
      printf "%s:%d: %s\n", doc, FNR, msg
      failed = 1
      exit 1
    }
    # Undoes the escapes an example in a manual page uses.
    function unescape(s,   r, c, name, i) {
      r = ""
      while ((i = index(s, "\\")) > 0) {
        r = r substr(s, 1, i - 1)
        c = substr(s, i + 1, 1)
        if (c == "f" && substr(s, i + 2, 1) ~ /^[BIRP]$/) { s = substr(s, i + 3); continue }
        if (c == "-") r = r "-"
        else if (c == "e") r = r "\\"
        else if (c == "&") r = r
        else if (c == "(") {
          name = substr(s, i + 2, 2)
          if (name != "ha") fail("escape \\(" name " is not one the examples may use")
          r = r "^"
          s = substr(s, i + 4)
          continue
        } else fail("escape \\" c " is not one the examples may use")
        s = substr(s, i + 2)
      }
      return r s
    }
    function open_block() {
      count++
      base = sprintf("%s/%04d", out, count)
      printf "%s:%d\n%s\n", doc, marker_line, check > (base ".check")
      close(base ".check")
      printf "" > (base ".text")
      state = "block"
    }
    function close_block() {
      close(base ".text")
      state = "text"
    }
    BEGIN { state = "text" }
    state == "text" {
      marker = ""
      if (roff && index($0, ".\\\" doc-test: ") == 1) marker = substr($0, 15)
      if (!roff && $0 ~ /^<!-- doc-test: .* -->$/) marker = substr($0, 16, length($0) - 19)
      if (marker != "") { check = marker; marker_line = FNR; state = "marker"; next }
      if ((roff && index($0, ".\\\"") == 1 || !roff && index($0, "<!--") == 1) && index($0, "doc-test"))
        fail("a malformed doc-test marker (the head of doc/check-examples.sh shows the form)")
      if (!roff && $0 ~ /^```console/) fail("a console block without a doc-test marker")
      if (roff && $0 == ".EX") { state = "unmarked"; next }
      next
    }
    state == "unmarked" {
      if ($0 ~ /^\$ /) fail("a transcript without a doc-test marker")
      state = "text"
      next
    }
    state == "marker" {
      if (!roff && $0 ~ /^```/) { open_block(); next }
      if (!roff && $0 ~ /^[ \t]*$/) next
      if (roff && $0 == ".EX") { open_block(); next }
      if (roff && $0 ~ /^\.[A-Z]/) next
      fail("the doc-test marker of line " marker_line " is not followed by a block")
    }
    state == "block" {
      if (!roff && $0 ~ /^```[ \t]*$/) { close_block(); next }
      if (roff && $0 == ".EE") { close_block(); next }
      line = $0
      if (roff) {
        if (line ~ /^[.\047]/) fail("a request inside a marked block (write \\&. for a leading dot)")
        line = unescape(line)
      }
      print line > (base ".text")
    }
    END {
      if (failed) exit 1
      if (state == "marker" || state == "block") fail("the block of the doc-test marker of line " marker_line " does not end")
      if (count == 0) fail("no marked example")
    }
  ' "$1"
}

checks=0
failures=0

# Records the result of one check: $1 is 0 when it passed, $2 names it.
report() {
  checks=$((checks + 1))
  if [ "$1" -eq 0 ]; then
    echo "ok   $2"
  else
    failures=$((failures + 1))
    echo "FAIL $2"
  fi
}

# Shows how the actual bytes ($3) differ from the expected ones ($2) of $1.
show_diff() {
  diff -u --label "$1 (expected)" --label "actual" <(cat -A "$2") <(cat -A "$3") | sed 's/^/    /'
}

# Writes to $3.1, $3.2, ... each text that is $1 with one occurrence of the
# line $2 (text and line end) taken out, wherever it starts.
without_echo() {
  awk -v echo_text="$2" -v out="$3" '
    { text = text $0 "\n" }
    END {
      e = echo_text "\n"
      from = 1
      while ((at = index(substr(text, from), e)) > 0) {
        start = from + at - 1
        n++
        printf "%s", substr(text, 1, start - 1) substr(text, start + length(e)) > (out "." n)
        close(out "." n)
        from = start + 1
      }
    }
  ' "$1"
}

# Runs the session $2 (the transcript) of $1 (its DOC:LINE) in the directory
# $3; $4 is the typed line, or empty.
check_session() {
  local where=$1 text=$2 dir=$3 typed=$4 run=$work/run
  local -a commands=()
  local n=0 line
  rm -rf "$run"
  mkdir "$run"
  while IFS= read -r line || [ -n "$line" ]; do
    if [ "${line#\$ }" != "$line" ]; then
      n=$((n + 1))
      commands[n]=${line#\$ }
      : >"$run/expected.$n"
    elif [ "$n" -eq 0 ]; then
      echo "$where: the transcript must start with a command (\$ ...)"
      report 1 "$where session"
      return
    else
      printf '%s\n' "$line" >>"$run/expected.$n"
    fi
  done <"$text"
  if [ -n "$typed" ]; then printf '%s\n' "$typed" >"$run/input"; else : >"$run/input"; fi

  local i name ok expected candidate
  for ((i = 1; i <= n; i++)); do
    expected=$run/expected.$i
    if [[ ${commands[i]} =~ ^cat\ ([^[:space:]/]+)$ ]]; then
      name=${BASH_REMATCH[1]}
      [ -e "$dir/$name" ] || cp "$expected" "$dir/$name"
    fi
    (cd "$dir" && PATH="$work/bin:$PATH" timeout 60 bash -c "${commands[i]}" \
      <"$run/input" >"$run/actual.$i" 2>&1)
    ok=1
    if ! cmp -s "$expected" "$run/actual.$i"; then
      ok=0
      if [ -n "$typed" ]; then
        rm -f "$run/echo".*
        without_echo "$expected" "$typed" "$run/echo"
        for candidate in "$run/echo".*; do
          if [ -f "$candidate" ] && cmp -s "$candidate" "$run/actual.$i"; then ok=1; fi
        done
        [ -f "$run/echo.1" ] && expected=$run/echo.1
      fi
    fi
    if [ "$ok" -eq 0 ]; then
      echo "$where: \$ ${commands[i]}"
      [ "$expected" = "$run/expected.$i" ] || echo "    (the echo of the typed line taken out of the transcript)"
      show_diff "$where" "$expected" "$run/actual.$i"
      report 1 "$where session"
      return
    fi
  done
  report 0 "$where session"
}

# Runs `printf 'NAME\n' | macro_30` in $3 and compares aa.yy with the block
# $2 (shown with \n line ends) of $1; $4 is NAME.
check_output() {
  local where=$1 text=$2 dir=$3 name=$4 status
  local run_line="printf '$name\\n' | macro_30"
  rm -f "$dir/aa.yy"
  sed 's/$/\r/' "$text" >"$work/expected.aa.yy"
  (cd "$dir" && printf '%s\n' "$name" | timeout 60 "$program" >"$work/console" 2>&1)
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "$where: $run_line exited with $status:"
    sed 's/^/    /' "$work/console"
    echo
    report 1 "$where aa.yy of $name"
  elif [ ! -f "$dir/aa.yy" ]; then
    echo "$where: $run_line wrote no aa.yy"
    report 1 "$where aa.yy of $name"
  elif ! cmp -s "$work/expected.aa.yy" "$dir/aa.yy"; then
    show_diff "$where" "$work/expected.aa.yy" "$dir/aa.yy"
    report 1 "$where aa.yy of $name"
  else
    report 0 "$where aa.yy of $name"
  fi
}

doc_number=0
for doc in "$@"; do
  doc_number=$((doc_number + 1))
  items=$work/items.$doc_number
  mkdir "$items"
  if ! extract_examples "$doc" "$items"; then
    report 1 "$doc: the marked examples could not be read"
    continue
  fi
  example=0
  dir=""
  checked=1
  for check in "$items"/*.check; do
    where=$(sed -n 1p "$check")
    read -r kind arg rest < <(sed -n 2p "$check")
    text=${check%.check}.text
    if [ "$kind" = file ] && [ "$checked" -eq 1 ] || [ -z "$dir" ]; then
      example=$((example + 1))
      dir=$work/example.$doc_number.$example
      mkdir "$dir"
      checked=0
    fi
    case $kind in
      file)
        if [[ -z $arg || -n $rest || $arg == */* ]]; then
          echo "$where: 'file' takes one plain file name"
          report 1 "$where file"
          continue
        fi
        cp "$text" "$dir/$arg"
        ;;
      aa.yy)
        checked=1
        if [[ -z $arg || -n $rest ]]; then
          echo "$where: 'aa.yy' takes the base name of the source"
          report 1 "$where aa.yy"
          continue
        fi
        check_output "$where" "$text" "$dir" "$arg"
        ;;
      session)
        checked=1
        typed=""
        arguments_ok=1
        case $arg in
          typed=?*) typed=${arg#typed=} ;;
          "") ;;
          *) arguments_ok=0 ;;
        esac
        [ -z "$rest" ] || arguments_ok=0
        if [ "$arguments_ok" -eq 0 ]; then
          echo "$where: 'session' takes no argument but typed=TEXT"
          report 1 "$where session"
          continue
        fi
        check_session "$where" "$text" "$dir" "$typed"
        ;;
      *)
        echo "$where: unknown kind of example '$kind' (file, aa.yy or session)"
        report 1 "$where"
        ;;
    esac
  done
done

echo "doc examples: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ] && [ "$checks" -gt 0 ]
