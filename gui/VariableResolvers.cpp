/*
 * Each resolver is a lambda that holds the interface or element by reference, so it must not
 * outlive what it holds. A chained resolver asks its outer resolver first and falls back to
 * getVariable.
 */
#include "gui/VariableResolvers.h"
#include "gui/Interface.h"

namespace vf::gui
{
VariableResolver makeInterfaceResolver (Interface& owner)
{
    return [&owner] (juce::StringRef name) { return owner.getVariable (name); };
}

VariableResolver makeChainedResolver (Interface& owner, VariableResolver outer)
{
    return [&owner, outer = std::move (outer)] (juce::StringRef name)
    {
        const auto answer = outer (name);
        return answer.isNotEmpty() ? answer : owner.getVariable (name);
    };
}

VariableResolver makeTemplateArgumentResolver (const juce::XmlElement& use)
{
    return [&use] (juce::StringRef name) { return juce::StringRef (use.getStringAttribute (name)); };
}
} // namespace vf::gui
