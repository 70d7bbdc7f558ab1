// The words by which qv71tctl names keys and assignments, both ways:
//   KEY        a key's English display name ("A", "Esc", "Num 7"), G1-G9, or slot:N
//   ASSIGNMENT default | disabled | key:NAME | mouse:left|right|middle|wheel-up|wheel-down
//              | media:0-17 | function:0-10 | macro:ID | stop-macro
// Printing an assignment gives the same words, so a listing can be fed back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv71t::cli {

struct AssignmentChoice {
    std::uint16_t type = 0;
    std::uint32_t value = 0;
};

// Assignment table slot (0-511) of a KEY word; nullopt when no key has that name.
std::optional<unsigned> slotOfKeyWord(const std::string& word);
// The KEY word of a slot: the display name, G1-G9, or slot:N.
std::string keyWordOfSlot(unsigned slot);

// nullopt when the word is not one of the forms above (or out of range).
std::optional<AssignmentChoice> parseAssignmentWord(const std::string& word);
// The ASSIGNMENT word of a slot's type and value; types without a word
// (program, text, unknown) come out as "program", "text" or "type:T:V".
std::string assignmentWord(std::uint16_t type, std::uint32_t value);

} // namespace qv71t::cli
