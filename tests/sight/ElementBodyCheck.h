// Reads a stored body into an element of any kind and puts it through everything a sight does with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CUCObj;

namespace ElementBodyCheck {

/// Every kind the factories make (vision tools, line, angle and area elements, marks), ascending.
const std::vector<int>& AllKinds();
/// A new, not yet created element of `kind`; null for a kind without a class.
std::unique_ptr<CUCObj> Make(int kind);
/// The body a new element of `kind` writes once created with its default shape.
std::vector<std::uint8_t> DefaultBody(int kind);
/// The body `element` writes now.
std::vector<std::uint8_t> BodyOf(CUCObj& element);

struct Outcome {
    bool read = false;    ///< the body was taken
    std::string failure;  ///< empty unless a rule was broken: what went wrong
};

/// Reads `body` into a new element of `kind`. A refused body must leave the element usable; a
/// taken one must write back a body that reads into the same object, and it is then drawn
/// offscreen, hit-tested, dragged by every handle, moved, turned, shot and inspected, cloned,
/// written and read again, every written body readable and the clone's body the same.
Outcome Check(int kind, const std::vector<std::uint8_t>& body);

}  // namespace ElementBodyCheck
