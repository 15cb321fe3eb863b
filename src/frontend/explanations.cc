#include "explanations.h"

#include <array>

#include "stack_30.h"
#include "tables.h"

namespace m30 {

namespace {

// What --explain N prints, by number: the dialogue's message, the cause, an
// example whose last line raises it and, where one fits, the example fixed.
// Example sources are the lines indented by four blanks. The prose gives the
// stack's size and the last suffix in words (16 and 17, and the manual):
static_assert(ParameterStack::kMaxEntries == 49, "the explanations say 49 entries");
static_assert(LABEL_ENTRY::kLastSuffix == 'z', "the explanations say the suffixes run to z");
constexpr std::array<std::string_view, kLastExplained + 1> kExplanations = {
    "",
    // 1
    R"([1] Nested macro definition is not allowed

A "macro" header stands inside a definition that has not reached its
"mend" line yet. The header is taken for a line of the outer body, so the
next "mend" closes the outer definition (with diagnostic 4 when it names
the inner macro), and a second "mend" then stands outside any definition,
which stops the run. Here the second line raises it:

    macro OUTER
    macro INNER

Fix: close each definition before the next header, and define a macro that
another one calls before it:

    macro INNER
    mend INNER
    macro OUTER
    INNER
    mend OUTER
    .code
)",
    // 2
    R"([2] Label needs to be passed as parameter

A label in a macro body is not one of the macro's formal parameters. A
body places only the labels its calls pass, so that each expansion places
a label of its own (with a suffix letter when the name is taken). Here the
second line raises it:

    macro WAIT var
    loop:

Fix: add the label to the header's parameters and pass a label name in
each call:

    macro WAIT loop var
    loop:
    LOAD var
    JPOS loop
    mend WAIT
    .code
    WAIT spin, count
)",
    // 3
    R"([3] Illegal parameters after the label

Something other than a comment follows a label on its line, in the program
or in a macro body: a label stands alone on its line. Here the second line
raises it:

    .code
    next: LOAD n

Fix: put the instruction on the next line:

    .code
    next:
    LOAD n
)",
    // 4
    R"([4] Illegal termination of macro

The "mend" line does not name the macro it closes: it gives another name,
or none. The definition ends there all the same. Here the second line
raises it:

    macro INCR x
    mend

Fix: write "mend" and the macro's name:

    macro INCR x
    mend INCR
    .code
)",
    // 5
    R"([5] Illegal parameters after the mend (macroname)

More than the macro's name follows "mend". Here the second line raises it:

    macro INCR x
    mend INCR x

Fix: remove the extra text, or make it a comment:

    macro INCR x
    mend INCR ; x
    .code
)",
    // 6
    R"([6] Illegal no of parameters.

A call inside a macro body passes another number of arguments than the
called macro has formal parameters. (A call of a macro defined only later
is not checked: it is taken for an instruction with one operand, and the
warning later-macro tells of it.) Here the fourth line raises it:

    macro INCR x
    mend INCR
    macro TWICE y
    INCR y, y

Fix: pass one argument for each of the callee's parameters:

    macro INCR x
    mend INCR
    macro TWICE y
    INCR y
    INCR y
    mend TWICE
    .code
)",
    // 7
    R"([7] Only one parameter is allowed

An instruction in a macro body has more than one operand. In a body each
instruction takes exactly one; in the program, further operands are
dropped. A comment after an instruction without operand counts too: in
"STOP ; halt now" the word "halt" is taken for a second operand (and
diagnostic 8 follows). Here the second line raises it:

    macro COPY from to
    LOAD from, to

Fix: give each instruction in the body exactly one operand:

    macro COPY from to
    LOAD from
    STORE to
    mend COPY
    .code
)",
    // 8
    R"([8] Atleast one parameter after the instuction

An instruction in a macro body has no operand: an instruction that takes
none (STOP, RET, ENDP, END), a blank line, or a line whose second token
starts a comment. Here the second line raises it:

    macro FINISH x
    STOP

Fix: keep instructions without operand in the program, outside the macro,
and make blank lines in a body comment lines:

    macro FINISH x
    STORE x
    mend FINISH
    .code
    FINISH result
    STOP
)",
    // 9
    R"([9] Macro name is missing

A "macro" header has no name: nothing but a comment, or nothing at all,
follows the word "macro". This line raises it:

    macro ; INCR x

Fix: write the macro's name after "macro", then its parameters:

    macro INCR x
    mend INCR
    .code
)",
    // 10
    R"([10] keyword used as macro name.

The macro's name is one of the mnemonics of the machine, which are
reserved in any letter case: ADD, SUB, MULT, JMP, JNEG, JPOS, JZ, LOAD,
STORE, READ, WRITE, STOP, CALL, RET, ORG, CONST, DB, ENDP and END. This
line raises it:

    macro load x

Fix: choose another name:

    macro LOADX x
    mend LOADX
    .code
)",
    // 11
    R"([11] Multiple definition of macro.

A macro of that name, in any letter case, was defined before. Here the
third line raises it:

    macro INCR x
    mend INCR
    macro Incr y

Fix: rename one of the two macros, or remove one definition:

    macro INCR x
    mend INCR
    macro INCR2 y
    mend INCR2
    .code
)",
    // 12
    R"([12] Illegal no of parameters for call to macro.

A call in the program passes another number of arguments than the macro
has formal parameters. The arguments run to the end of the line or to a
comment. Here the third line raises it:

    macro INCR x
    mend INCR
    INCR a, b

Fix: pass one argument for each formal parameter:

    macro INCR x
    mend INCR
    .code
    INCR a
)",
    // 13
    R"([13] Reoccurance of label

A program label whose name, in any letter case, was used before: by a
program label or by a label that an expansion placed, suffixed names
included. Here the second line raises it:

    done:
    Done:

Fix: rename the label (a label placed by a later expansion needs no care: it
takes a suffix):

    .code
    done:
    again:
)",
    // 14
    R"([14] Macro def not allowed after .code

A macro header comes after the ".code" line, which ends the definitions.
Here the second line raises it:

    .code
    macro INCR x

Fix: move every definition before ".code":

    macro INCR x
    mend INCR
    .code
)",
    // 15
    R"([15] Too many parameters for macro.

A macro header has more than nine formal parameters; it is reported once,
on the header's line. This line raises it:

    macro SUM a b c d e f g h i j

Fix: split the macro in two, or pass fewer values:

    macro SUM a b c d e f g h i
    mend SUM
    .code
)",
    // 16
    R"([16] Too many expansions of label

An expansion places a label whose name was already taken 27 times: the
name itself and all of its suffixed forms, a to z, are used. The dialogue
names the line of the call in the program; the command-line mode the body
line of the label, with a note for each call. Here the last line, written
28 times, raises it on the 28th:

    macro WAIT lab
    lab:
    mend WAIT
    .code
    WAIT loop

Fix: pass different label names in some of the calls, as in "WAIT loop2"
from the 28th call on.
)",
    // 17
    R"([17] stackfull

The calls in progress need more room than the 49 entries of the parameter
stack: a call takes one entry for each argument, one for their count and,
for a call made from a body, one for where the caller goes on, so calls
nested 16 deep fill it when each macro takes one argument. Most often a
macro calls itself: a body line that names its own macro (or a macro
defined only later) becomes a call when it is expanded, and such calls
never end. The message stands at the line of the call in the program; a
note points at the body line of the call that did not fit, and says when
the macro calls itself. Here the last line stops the run:

    macro R X
    LOAD X
    R X
    mend R
    .code
    R A

Fix: a macro cannot call itself; repeat its work with a loop of the
machine, or nest fewer calls:

    macro R X
    LOAD X
    mend R
    .code
    R A
)",
    // 18
    R"([18] stack empty

A "mend" line stands outside any macro definition: there is no definition
for it to close and no call for it to end. It is often the second "mend"
of a definition written inside another (diagnostic 1), whose first "mend"
closed the outer one. Here the second line stops the run:

    .code
    mend

Fix: remove the stray "mend", or close each definition before the next
header:

    macro INNER
    mend INNER
    .code
)",
    // 19
    R"([19] EXPANSION TOO LARGE...

An expansion makes more than the program allows: what it makes would pass
1 GiB (the expanded text as aa.yy has it, each line ending in CR LF, the
labels that expansions place and the text of the diagnostics), or more
than 2^28 lines were replayed from macro bodies, which a source that
writes nothing reaches in a few seconds. Calls that multiply do this: a
macro whose body calls another one ten times, which calls a third one ten
times, and so on for nine levels, gives 10^9 lines. The message names the
macro called on that line of the program, whose expansion passed the
bound; a note points at the body line being replayed when it was passed.

Fix: look for bodies that call the next macro many times, and call it
less often; the bound is far beyond any real program.
)",
};

// What --explain NAME prints for a warning, by kind: its tag, the cause,
// an example (the lines indented by four blanks) and the fix.
constexpr std::array<std::string_view, kWarningKinds> kWarningExplanations = {
    R"([-Wlong-line] a line longer than 78 characters

The read takes at most 79 characters of a line, its line end included: a
longer line is cut where the column of the warning says, and the rest is
read as a line of its own, which often raises another message.

Fix: split the line, or shorten its comment. -Wno-long-line turns the
warning off.
)",
    R"([-Wcomment-operand] a comment after an instruction without an operand

A token that starts with ';' starts a comment only where an operand may
not stand: after an instruction that takes none, the comment's first word
is copied as the operand. Here the second line gets "halt" as its operand:

    .code
    STOP ; halt

Fix: put the comment on a line of its own:

    .code
    ; halt
    STOP
)",
    R"([-Wopen-definition] a definition without its mend

Every line after a header goes into the definition's body until "mend":
without one before the end of the source, the rest of the source is the
body, and nothing of it is written. Here the header has no mend:

    macro INCR x
    ADD x
    .code

Fix: end the body with "mend" and the macro's name:

    macro INCR x
    ADD x
    mend INCR
    .code
)",
    R"([-Wmissing-code] no .code line

The source has no ".code" line, which starts the code segment; the
dialogue says "code seg not encountered".

Fix: put ".code" on a line of its own after the definitions, before the
program.
)",
    R"([-Wunknown-mnemonic] a first token that is no mnemonic, macro or label

The first token of a line is copied as an instruction even when it names
no mnemonic of the machine and no macro defined before it. The warning
names a mnemonic or macro close to it ("did you mean"), and says when the
line reads like a label without its ':'. Here the second line misspells
LOAD:

    .code
    LAOD x

Fix: correct the name, write a label as "NAME:", or define the macro
before its first call:

    .code
    LOAD x
)",
    R"([-Wcall-before-definition] a macro named before its definition

A macro must be defined before its first call: a line that names one
defined only later is copied as an instruction. Here the first line:

    INCR a
    macro INCR x
    ADD x
    mend INCR

Fix: move the definition before the line that calls it.
)",
    R"([-Wdropped-token] a token after the operand

A program line holds a mnemonic and one operand: a token after the
operand is dropped. Here "two" goes nowhere:

    .code
    ADD one, two

Fix: one operand a line, or a ';' before a comment:

    .code
    ADD one
    ADD two
)",
    R"([-Wlater-macro] a body line naming a macro defined after the body

A body line is recorded when its definition is read: a name that is no
macro yet is taken for an instruction, and its arguments are not counted.
When the body is expanded the macro exists, and is called with the line's
one operand as its only argument, whatever number it takes.

Fix: define the macro called before the body that calls it.
)",
    R"([-Wsuffix-clash] a suffixed label under a name placed before

An expansion places each label it passes with a suffix (a, b, ... z) after
its first placing; when a program label already has the suffixed name,
the name is placed twice. Here "loopa" is placed by the program and again
by the second call:

    macro L x
    x:
    mend L
    .code
    loopa:
    L loop
    L loop

Fix: rename the program label.
)",
    R"([-Wduplicate-parameter] a formal parameter given twice

A header names the same formal parameter twice: the body's uses of the
name stand for the first of them, and the second argument of a call is
never used:

    macro M x, x

Fix: give each formal parameter a name of its own.
)",
    R"([-Wliteral-reference] an operand written as '#' and a digit in a body

In a body, "#1" to "#9" stand for the call's arguments by their place, not
for the text: "#2" is the second argument of each call.

Fix: write the formal parameter's name where the argument is meant, or
use another operand where the text is.
)",
};

}  // namespace

std::string_view explain_text(int n) {
  if (n < kFirstExplained || n > kLastExplained) return {};
  return kExplanations[static_cast<std::size_t>(n)];
}

std::string_view warning_explanation(WarningKind kind) {
  return kWarningExplanations[static_cast<std::size_t>(kind)];
}

}  // namespace m30
