// The machine's mnemonics: the words of its assembly language, which the
// pass copies as they are and no macro may be named. The one list of them:
// the pass's check of a macro's name, the warnings and the language server
// read it, and a test checks the page's syntax and the editor grammars
// against it.
#pragma once

#include <array>
#include <string_view>

namespace m30 {

struct Mnemonic {
  std::string_view name;         // as the machine's manual writes it
  std::string_view description;  // what the machine does with it, in one line
};

inline constexpr std::array<Mnemonic, 19> kMnemonics = {{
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

}  // namespace m30
