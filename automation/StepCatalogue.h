#pragma once
// The catalogue of processing step types. A step is only its caption: the category text,
// ":  " and the method text ("Process:  Remove Spikes"). Every part of the automation
// decides a step's type by testing whether a method text occurs anywhere in the caption,
// type by type with no else between the tests, so a caption is of every type whose method
// text it contains. Three orders of testing exist: the catalogue's (which panel shows),
// the sequence file's field table (which fields a record holds) and the run's (which
// blocks run).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardeno {

// One node of the step picker's tree: a category node (method null) or a method node.
struct StepNode {
    int node;             // index in tree order
    const char* category; // "Data Input", "Process", ...
    const char* method;   // null for a category node
    const char* panel;    // object name of the parameter panel; null for none
    int image;            // picture index of the step (144 for category nodes)
};

// The 52 nodes in tree order (6 categories with their methods).
std::span<const StepNode> stepCatalogue();
// The node of an index, or null.
const StepNode* stepNode(int node);
// The node of a method text, or null.
const StepNode* stepNodeOfMethod(std::string_view method);

inline constexpr const char* NewStepCaption = "Processing Step";
inline constexpr const char* PickerText = "Select Method";
inline constexpr int NewStepImage = 145;
inline constexpr int CategoryImage = 144;
inline constexpr const char* DataInputText = "Data Input";
inline constexpr const char* DataOutputText = "Data Output";

// "category:  method" of a method node.
std::string stepCaption(const StepNode& node);

// Whether the caption contains the text (case-sensitive substring test).
inline bool captionContains(std::string_view caption, std::string_view text)
{
    return caption.find(text) != std::string_view::npos;
}

// The method nodes a caption matches, in catalogue order (the panel choice).
std::vector<const StepNode*> catalogueMatches(std::string_view caption);

// The method texts in the order the run tests them after the data input steps. The
// Subtract test also requires the caption not to contain "Blank".
std::span<const char* const> runOrder();
// Whether a caption runs the block of a method (the run's test).
bool runMatches(std::string_view caption, std::string_view method);

} // namespace ardeno
