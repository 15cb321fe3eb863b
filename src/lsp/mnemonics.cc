#include "mnemonics.h"

#include <array>

#include "case_fold.h"

namespace m30::lsp {

namespace {

constexpr std::array<Word, 19> kMnemonics = {{
    {"ADD", "add the operand's value to the accumulator"},
    {"SUB", "subtract the operand's value from the accumulator"},
    {"MULT", "multiply the accumulator by the operand's value"},
    {"JMP", "jump to the operand, a label"},
    {"JNEG", "jump to the operand when the accumulator is negative"},
    {"JPOS", "jump to the operand when the accumulator is positive"},
    {"JZ", "jump to the operand when the accumulator is zero"},
    {"LOAD", "load the operand's value into the accumulator"},
    {"STORE", "store the accumulator into the operand"},
    {"READ", "read a value from the input into the operand"},
    {"WRITE", "write the operand's value to the output"},
    {"STOP", "stop the machine"},
    {"CALL", "call the procedure at the operand"},
    {"RET", "return from the procedure"},
    {"ORG", "directive: place what follows at the operand's address"},
    {"CONST", "directive: a constant word"},
    {"DB", "directive: a data byte"},
    {"ENDP", "directive: the end of a procedure"},
    {"END", "directive: the end of the program"},
}};

constexpr std::array<Word, 3> kDirectives = {{
    {"macro", "begins a macro definition: macro NAME PARAM..., up to mend NAME"},
    {"mend", "ends the macro definition it names: mend NAME"},
    {".code", "ends the macro definitions; the program follows"},
}};

}  // namespace

std::span<const Word> mnemonics() {
  return kMnemonics;
}

std::span<const Word> directives() {
  return kDirectives;
}

const Word* find_word(std::string_view name) {
  for (const Word& w : kMnemonics) {
    if (equals_ignore_case(w.name, name)) return &w;
  }
  for (const Word& w : kDirectives) {
    if (equals_ignore_case(w.name, name)) return &w;
  }
  return nullptr;
}

}  // namespace m30::lsp
