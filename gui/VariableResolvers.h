#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vf::gui
{
class Interface;

/** Variable name to value, the empty text meaning "no value". */
using VariableResolver = std::function<juce::StringRef (juce::StringRef)>;

/** Answers with the interface's getVariable. */
VariableResolver makeInterfaceResolver (Interface& owner);

/** Answers with the outer resolver when its answer is not empty, otherwise with the
    interface's getVariable. */
VariableResolver makeChainedResolver (Interface& owner, VariableResolver outer);

/** Answers with the value of use's attribute of exactly that name, as written (no
    substitution), or the empty text. The element must outlive the resolver. */
VariableResolver makeTemplateArgumentResolver (const juce::XmlElement& use);
} // namespace vf::gui
