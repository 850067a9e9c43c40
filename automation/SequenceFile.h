#pragma once
// The processing sequence file (".tqps", ".qelp" in the Tamsorin edition): the magic text,
// a Double version, the step count, then per step its caption and the fields of every type
// whose method text the caption contains, type after type in the field table's order
// (automation/StepFields.h). Little-endian; Byte Booleans, Int32, Double and counted UTF-8
// strings. Older versions lack the fields their version gates name; newer ones are read as
// the current one.
//
// The codec works on plain values, apart from any panel: the automation view turns its
// panels into a SequenceData to save and applies a decoded one to its panels.

#include "automation/StepFields.h"

#include "core/CoreSettings.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

inline constexpr std::string_view SequenceMagic = "TQProcessingSequence";

struct SequenceField {
    const ControlSpec* control;
    FieldValue value;
};

struct SequenceStep {
    std::string caption;
    std::vector<SequenceField> fields; // in file order

    // The value of a control, or null when the record does not hold it.
    const FieldValue* value(std::string_view control) const;
};

struct SequenceData {
    double version = fileversion::Sequence;
    std::vector<SequenceStep> steps;
};

// Whether the bytes begin with the sequence magic.
bool hasSequenceMagic(std::span<const std::uint8_t> bytes);

// The file's bytes, written as the current version. A step's fields are taken by control
// name from its record; a field it lacks is written as zero, false or empty.
std::vector<std::uint8_t> encodeSequence(const SequenceData& data);

// Reads a whole file into out. Another magic, a file that ends early or a count larger than
// the bytes left throws ReadError; out then keeps the steps and fields read before it (a step
// appears as soon as its caption was read). Tables keep every entry the file holds.
void decodeSequence(std::span<const std::uint8_t> bytes, SequenceData& out);

} // namespace ardeno
